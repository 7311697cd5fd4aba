#include "tn3270/client_protocol.h"

#include <gtest/gtest.h>

#include "tests/support/hex.h"
#include "tests/support/memory_transfer_file.h"
#include "tn3270/snapshot.h"

namespace tn3270 {
namespace {

using test::ascii;
using test::concat;
using test::hex;
using test::toHex;

class ClientProtocolTest : public testing::Test {
 protected:
  explicit ClientProtocolTest(SessionOptions o = {}) : options(o), p(options) {
    p.connected(false);
  }

  std::string hostSends(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> out;
    p.receive(bytes, out);
    return toHex(out);
  }
  std::string hostSends(const char* h) { return hostSends(hex(h)); }

  // Classic negotiation as a z/OS host does it.
  void classic() {
    hostSends("FF FD 18");
    hostSends("FF FA 18 01 FF F0");
    hostSends("FF FD 19 FF FB 19 FF FD 00 FF FB 00");
    ASSERT_EQ(p.oia().connection, ConnectionState::Tn3270);
  }
  // TN3270E with the functions given in the host's FUNCTIONS IS.
  void tn3270e(const char* functions) {
    hostSends("FF FD 28");
    hostSends("FF FA 28 08 02 FF F0");
    hostSends(concat({hex("FF FA 28 02 04"), ascii("IBM-3278-2-E"), hex("01"), ascii("LU000001"),
                      hex("FF F0")}));
    hostSends(concat({hex("FF FA 28 03 04"), hex(functions), hex("FF F0")}));
  }

  SessionOptions options;
  ClientProtocol p;
};

TEST_F(ClientProtocolTest, ClassicNegotiationAsRecorded) {
  EXPECT_EQ(hostSends("FF FD 18"), "FF FB 18");
  EXPECT_EQ(hostSends("FF FA 18 01 FF F0"),
            toHex(concat({hex("FF FA 18 00"), ascii("IBM-3279-2-E"), hex("FF F0")})));
  EXPECT_EQ(hostSends("FF FD 19 FF FB 19 FF FD 00 FF FB 00"),
            "FF FB 19 FF FD 19 FF FB 00 FF FD 00");
  EXPECT_EQ(p.oia().connection, ConnectionState::Tn3270);
  EXPECT_EQ(p.oia().deviceType, "IBM-3279-2-E");
  EXPECT_EQ(p.oia().lock, Lock::SystemWait);  // until the host's first restore
  hostSends("F5 C3 FF EF");
  EXPECT_EQ(p.oia().lock, Lock::None);
}

TEST_F(ClientProtocolTest, RequestsAreAnsweredOnlyWhenTheyChangeState) {
  EXPECT_EQ(hostSends("FF FD 18"), "FF FB 18");
  EXPECT_EQ(hostSends("FF FD 18"), "");          // already on: no answer, no loop
  EXPECT_EQ(hostSends("FF FD 1F"), "FF FC 1F");  // NAWS refused once
  EXPECT_EQ(hostSends("FF FB 01"), "FF FE 01");  // ECHO from the host refused
  EXPECT_EQ(hostSends("FF FC 01"), "");          // already off
  EXPECT_EQ(hostSends("FF FE 18"), "FF FC 18");
}

// START_TLS on a plain connection: WILL and FOLLOWS at once; the host's FOLLOWS stops the
// reading there, for the session to turn TLS. On a TLS connection it is refused.
TEST_F(ClientProtocolTest, StartTlsIsTakenOnAPlainConnectionOnly) {
  EXPECT_EQ(hostSends("FF FD 2E"), "FF FB 2E FF FA 2E 01 FF F0");
  EXPECT_FALSE(p.tlsDue());
  EXPECT_EQ(hostSends("FF FA 2E 01 FF F0 FF FD 18"), "") << "nothing after FOLLOWS is read";
  EXPECT_TRUE(p.tlsDue());
  p.tlsStarted();
  EXPECT_FALSE(p.tlsDue());
  EXPECT_TRUE(p.oia().tls);
  EXPECT_EQ(hostSends("FF FD 18"), "FF FB 18") << "negotiation starts again inside TLS";
  EXPECT_EQ(hostSends("FF FD 2E"), "FF FC 2E");
  ClientProtocol overTls{SessionOptions{}};
  overTls.connected(true);
  std::vector<uint8_t> out;
  overTls.receive(hex("FF FD 2E"), out);
  EXPECT_EQ(toHex(out), "FF FC 2E");
}

TEST_F(ClientProtocolTest, TimingMarkIsAnsweredEveryTime) {
  classic();
  EXPECT_EQ(hostSends("FF FD 06"), "FF FC 06");
  EXPECT_EQ(hostSends("FF FD 06"), "FF FC 06");
}

TEST_F(ClientProtocolTest, Tn3270eNegotiationAsRecorded) {
  EXPECT_EQ(hostSends("FF FD 28"), "FF FB 28");
  EXPECT_EQ(hostSends("FF FA 28 08 02 FF F0"),
            toHex(concat({hex("FF FA 28 02 07"), ascii("IBM-3278-2-E"), hex("FF F0")})));
  EXPECT_EQ(hostSends(concat({hex("FF FA 28 02 04"), ascii("IBM-3278-2-E"), hex("01"),
                              ascii("LU000001"), hex("FF F0")})),
            "FF FA 28 03 07 00 02 04 FF F0");
  EXPECT_EQ(hostSends("FF FA 28 03 04 00 02 04 FF F0"), "");
  EXPECT_EQ(p.oia().connection, ConnectionState::Tn3270eUnbound);
  EXPECT_EQ(p.oia().luName, "LU000001");
  hostSends("03 00 00 00 00 31 01 03 03 B1 90 30 80 FF EF");  // BIND-IMAGE
  EXPECT_EQ(p.oia().connection, ConnectionState::Tn3270eLuLu);
}

class ClientProtocolWithLu : public ClientProtocolTest {
 protected:
  static SessionOptions withLu() {
    SessionOptions o;
    o.lu = "LUTEST01";
    return o;
  }
  ClientProtocolWithLu() : ClientProtocolTest(withLu()) {}
};

TEST_F(ClientProtocolWithLu, AsksForTheLuAndFallsBackToClassicOnReject) {
  hostSends("FF FD 28");
  EXPECT_EQ(hostSends("FF FA 28 08 02 FF F0"),
            toHex(concat({hex("FF FA 28 02 07"), ascii("IBM-3278-2-E"), hex("01"),
                          ascii("LUTEST01"), hex("FF F0")})));
  EXPECT_EQ(hostSends("FF FA 28 02 06 05 01 FF F0"), "FF FC 28");  // DEVICE-IN-USE: give up TN3270E
  EXPECT_EQ(hostSends("FF FD 18"), "FF FB 18");
  EXPECT_EQ(hostSends("FF FA 18 01 FF F0"),
            toHex(concat({hex("FF FA 18 00"), ascii("IBM-3279-2-E@LUTEST01"), hex("FF F0")})));
  hostSends("FF FD 19 FF FB 19 FF FD 00 FF FB 00");
  EXPECT_EQ(p.oia().connection, ConnectionState::Tn3270);
  EXPECT_EQ(hostSends("FF FD 28"), "FF FC 28");  // a second offer is refused: no loop
}

// An LU list in TN3270E: a REJECT about the name asks for the next one at once; one about
// something else gives TN3270E up while names remain.
TEST(ClientProtocolLuList, Tn3270eRejectsMoveOnToTheNextName) {
  SessionOptions o;
  o.lu = "LUA,LUB,LUC";
  ClientProtocol p(o);
  p.connected(false);
  std::vector<uint8_t> out;
  auto hostSends = [&](const std::vector<uint8_t>& bytes) {
    out.clear();
    p.receive(bytes, out);
    return toHex(out);
  };
  auto request = [](const char* lu) {
    return toHex(
        concat({hex("FF FA 28 02 07"), ascii("IBM-3278-2-E"), hex("01"), ascii(lu), hex("FF F0")}));
  };
  hostSends(hex("FF FD 28"));
  EXPECT_EQ(hostSends(hex("FF FA 28 08 02 FF F0")), request("LUA"));
  EXPECT_EQ(hostSends(hex("FF FA 28 02 06 05 01 FF F0")), request("LUB"));  // DEVICE-IN-USE
  EXPECT_EQ(hostSends(hex("FF FA 28 02 06 05 03 FF F0")), request("LUC"));  // INV-NAME
  EXPECT_EQ(hostSends(concat({hex("FF FA 28 02 04"), ascii("IBM-3278-2-E"), hex("01"), ascii("LUC"),
                              hex("FF F0")})),
            "FF FA 28 03 07 00 02 04 FF F0");
  hostSends(hex("FF FA 28 03 04 02 04 FF F0"));
  EXPECT_EQ(p.oia().connection, ConnectionState::Tn3270eLuLu);
  EXPECT_EQ(p.oia().luName, "LUC");
  EXPECT_FALSE(p.luRefusedByClose()) << "a close after the negotiation refuses no LU";

  ClientProtocol q(o);
  q.connected(false);
  out.clear();
  q.receive(hex("FF FD 28 FF FA 28 08 02 FF F0"), out);
  out.clear();
  q.receive(hex("FF FA 28 02 06 05 04 FF F0"), out);  // INV-DEVICE-TYPE: not about the name
  EXPECT_EQ(toHex(out), "FF FC 28");
}

// Classic TN3270: a host that closes the connection once it has read "type@LU" refuses
// that LU; the next connection asks for the next name, and when none is left the failure
// names every LU and what the host did.
TEST(ClientProtocolLuList, ClosingAfterTheTerminalTypeRefusesTheLu) {
  SessionOptions o;
  o.lu = "LUA,LUB";
  o.tn3270e = false;
  ClientProtocol p(o);
  auto terminalType = [&] {
    p.connected(false);
    std::vector<uint8_t> out;
    p.receive(hex("FF FD 28"), out);
    EXPECT_EQ(toHex(out), "FF FC 28") << "tn3270e=no refuses TN3270E";
    out.clear();
    p.receive(hex("FF FD 18 FF FA 18 01 FF F0"), out);
    return toHex(out);
  };
  auto is = [](const char* type) {
    return toHex(concat({hex("FF FB 18 FF FA 18 00"), ascii(type), hex("FF F0")}));
  };
  EXPECT_EQ(terminalType(), is("IBM-3279-2-E@LUA"));
  EXPECT_EQ(p.luFailure(), "");
  ASSERT_TRUE(p.luRefusedByClose());
  EXPECT_EQ(p.luFailure(), "") << "LUB is still to be tried";
  EXPECT_EQ(terminalType(), is("IBM-3279-2-E@LUB"));
  EXPECT_FALSE(p.luRefusedByClose());
  EXPECT_EQ(p.luFailure(),
            "none of the LUs LUA,LUB was given: LUA: closed the connection; LUB: closed the "
            "connection");
}

// The last name of the list rejected in TN3270E is tried in classic TN3270 too; a host that
// then closes has refused it twice, and the failure says both.
TEST(ClientProtocolLuList, FailureNamesTheRejectAndTheClose) {
  SessionOptions o;
  o.lu = "LUA";
  ClientProtocol p(o);
  p.connected(false);
  std::vector<uint8_t> out;
  p.receive(hex("FF FD 28 FF FA 28 08 02 FF F0 FF FA 28 02 06 05 01 FF F0"), out);
  p.receive(hex("FF FD 18 FF FA 18 01 FF F0"), out);
  EXPECT_FALSE(p.luRefusedByClose());
  EXPECT_EQ(p.luFailure(),
            "none of the LUs LUA was given: LUA: DEVICE-IN-USE, then closed the connection");
}

TEST_F(ClientProtocolTest, KeepAliveIsATelnetNop) {
  classic();
  std::vector<uint8_t> out;
  p.keepAlive(out);
  EXPECT_EQ(toHex(out), "FF F1");
}

TEST_F(ClientProtocolTest, FunctionsCounterProposalIsAccepted) {
  hostSends("FF FD 28");
  hostSends("FF FA 28 08 02 FF F0");
  hostSends(concat({hex("FF FA 28 02 04"), ascii("IBM-3278-2-E"), hex("FF F0")}));
  EXPECT_EQ(hostSends("FF FA 28 03 07 02 04 FF F0"), "FF FA 28 03 04 02 04 FF F0");
  EXPECT_EQ(p.oia().connection, ConnectionState::Tn3270eLuLu);  // no BIND-IMAGE: bound at once
  // A proposal with something unknown gets the subset back as a new request.
  EXPECT_EQ(hostSends("FF FA 28 03 07 02 05 FF F0"), "FF FA 28 03 07 02 FF F0");
}

TEST_F(ClientProtocolTest, Tn3270eResponsesWhenAsked) {
  tn3270e("02 04");
  // ALWAYS-RESPONSE on a write that sends nothing back: positive response, sequence copied.
  EXPECT_EQ(hostSends("00 00 02 00 07 F5 C3 FF EF"), "02 00 00 00 07 00 FF EF");
  // ERROR-RESPONSE on a good write: nothing.
  EXPECT_EQ(hostSends("00 00 01 00 08 F1 C3 FF EF"), "");
  // ERROR-RESPONSE on a write past the end of the buffer: negative.
  EXPECT_EQ(hostSends("00 00 01 00 09 F1 C3 11 7F 7F FF EF"), "02 00 01 00 09 02 FF EF");
  // A bad command with no response asked: nothing.
  EXPECT_EQ(hostSends("00 00 00 00 0A 99 FF EF"), "");
  // A sequence number with FF in it travels doubled both ways.
  EXPECT_EQ(hostSends("00 00 02 00 FF FF F5 C3 FF EF"), "02 00 00 00 FF FF 00 FF EF");
}

TEST_F(ClientProtocolTest, WritesWithTheAlarmBitAreCounted) {
  classic();
  Snapshot s;
  hostSends("F5 C3 FF EF");  // no alarm
  p.fillSnapshot(s);
  EXPECT_EQ(s.alarms, 0u);
  hostSends("F1 C6 FF EF");  // Write, WCC with the alarm bit and nothing else
  hostSends("F5 C7 C1 FF EF");
  p.fillSnapshot(s);
  EXPECT_EQ(s.alarms, 2u);
}

TEST_F(ClientProtocolTest, QueryIsAnsweredWithHeaderAndLocksUntilRestore) {
  tn3270e("02 04");
  hostSends("00 00 00 00 00 F5 C3 FF EF");
  ASSERT_EQ(p.oia().lock, Lock::None);
  std::string reply = hostSends("00 00 00 00 01 F3 00 05 01 FF FF 02 FF EF");
  EXPECT_EQ(reply.substr(0, 18), "00 00 00 00 00 88 ");
  EXPECT_EQ(p.oia().lock, Lock::SystemWait);
}

TEST_F(ClientProtocolTest, AttnBeforeBindIsMinusFunctionAndIpAfter) {
  tn3270e("00 02 04");
  hostSends("00 00 00 00 00 F5 C3 FF EF");
  std::vector<uint8_t> out;
  EXPECT_EQ(p.press(Key::Attn, out), InputStatus::Inhibited);
  EXPECT_EQ(p.oia().error, OperatorError::MinusFunction);
  p.press(Key::Reset, out);
  hostSends("03 00 00 00 00 31 FF EF");
  EXPECT_EQ(p.press(Key::Attn, out), InputStatus::Ok);
  EXPECT_EQ(p.press(Key::SysReq, out), InputStatus::Ok);
  EXPECT_EQ(toHex(out), "FF F4 FF F5");
}

class ClientProtocolModel4 : public ClientProtocolTest {
 protected:
  static SessionOptions model4() {
    SessionOptions o;
    o.model = *parseModel("3278-4-E");
    return o;
  }
  ClientProtocolModel4() : ClientProtocolTest(model4()) {}
};

TEST_F(ClientProtocolModel4, BindSetsTheScreenSizes) {
  tn3270e("00 02 04");
  // Code 7E: 32x80 as the only size.
  hostSends(
      "03 00 00 00 00 31 01 03 03 B1 90 30 80 00 00 87 F8 00 00 02 80 00 00 00 00 20 50 00 00 7E "
      "00 00 FF EF");
  hostSends("00 00 00 00 00 7E C3 FF EF");
  EXPECT_EQ(p.terminal().screen.rows(), 32);
  EXPECT_EQ(p.terminal().defaultRows, 32);
  // UNBIND brings the model's sizes back; a BIND asking for more than the model has (62x160
  // on a 43x80 model) leaves them.
  hostSends("04 00 00 00 00 01 FF EF");
  EXPECT_EQ(p.terminal().alternateRows, 43);
  hostSends(
      "03 00 00 00 00 31 01 03 03 B1 90 30 80 00 00 87 F8 00 00 02 80 00 00 00 00 18 50 3E A0 7F "
      "00 00 FF EF");
  EXPECT_EQ(p.terminal().alternateRows, 43);
  EXPECT_EQ(p.terminal().alternateCols, 80);
  // Code 7F: 24x80, alternate 43x80.
  hostSends(
      "03 00 00 00 00 31 01 03 03 B1 90 30 80 00 00 87 F8 00 00 02 80 00 00 00 00 18 50 2B 50 7F "
      "00 00 FF EF");
  hostSends("00 00 00 00 00 7E C3 FF EF");
  EXPECT_EQ(p.terminal().screen.rows(), 43);
  hostSends("00 00 00 00 00 F5 C3 FF EF");
  EXPECT_EQ(p.terminal().screen.rows(), 24);
}

// The session's file-transfer buffer is what the query reply reports and what the snapshot
// hands the transfers on the session.
class ClientProtocolSmallDft : public ClientProtocolTest {
 protected:
  static SessionOptions smallBuffer() {
    SessionOptions o;
    o.dftBufferSize = 4096;
    return o;
  }
  ClientProtocolSmallDft() : ClientProtocolTest(smallBuffer()) {}
};

TEST_F(ClientProtocolSmallDft, TheQueryReplyAndTheSnapshotCarryTheSessionsBuffer) {
  classic();
  std::string reply = hostSends("F3 00 05 01 FF FF 02 FF EF");  // FF doubled on the wire
  EXPECT_NE(reply.find("00 0C 81 95 00 00 10 00 10 00 01 01"), std::string::npos) << reply;
  Snapshot s;
  p.fillSnapshot(s);
  EXPECT_EQ(s.dftBufferSize, 4096);
}

TEST_F(ClientProtocolTest, UnbindClearsTheScreenAndLocks) {
  tn3270e("00 02");
  hostSends("03 00 00 00 00 31 FF EF");
  hostSends("00 00 00 00 00 F5 C3 C1 C2 FF EF");
  ASSERT_EQ(p.oia().lock, Lock::None);
  hostSends("04 00 00 00 00 01 FF EF");
  EXPECT_EQ(p.oia().connection, ConnectionState::Tn3270eUnbound);
  EXPECT_EQ(p.oia().lock, Lock::SystemWait);
  EXPECT_EQ(p.terminal().screen.cell(0).value, 0);
}

TEST_F(ClientProtocolTest, SscpLuTextAndTheBareReplyToIt) {
  tn3270e("00 02 04");
  // A USS message: "HELLO", new line, "LOGON:" - plain text, no command byte.
  hostSends("07 00 00 00 00 C8 C5 D3 D3 D6 15 D3 D6 C7 D6 D5 7A FF EF");
  EXPECT_EQ(p.oia().connection, ConnectionState::Tn3270eSscpLu);
  EXPECT_EQ(p.oia().lock, Lock::None);
  EXPECT_EQ(p.terminal().screen.rowText(1, defaultCodePage()).substr(0, 6), "LOGON:");
  EXPECT_EQ(p.terminal().screen.cursor(), 86);
  std::vector<uint8_t> out;
  EXPECT_EQ(p.press(Key::PF1, out), InputStatus::Inhibited);  // no function on an SSCP screen
  EXPECT_EQ(p.oia().error, OperatorError::MinusFunction);
  p.press(Key::Reset, out);
  EXPECT_EQ(p.type("TSO"), InputStatus::Ok);
  EXPECT_EQ(p.press(Key::Enter, out), InputStatus::Ok);
  EXPECT_EQ(toHex(out), "07 00 00 00 00 E3 E2 D6 FF EF");  // the text alone, as SSCP-LU data
  // The application's BIND and first screen end the SSCP-LU state.
  hostSends("03 00 00 00 00 31 FF EF");
  hostSends("00 00 00 00 01 F5 C3 FF EF");
  EXPECT_EQ(p.oia().connection, ConnectionState::Tn3270eLuLu);
}

TEST_F(ClientProtocolTest, EnterInTn3270eCarriesACountingHeader) {
  tn3270e("02 04");
  hostSends("00 00 00 00 00 F5 C3 1D 40 13 FF EF");
  std::vector<uint8_t> out;
  EXPECT_EQ(p.type("AB"), InputStatus::Ok);
  EXPECT_EQ(p.press(Key::Enter, out), InputStatus::Ok);
  EXPECT_EQ(p.press(Key::Enter, out), InputStatus::Busy);
  EXPECT_EQ(p.moveCursor(5), InputStatus::Ok);  // the cursor moves while the host has the keyboard
  EXPECT_EQ(p.moveCursor(1920), InputStatus::InvalidPosition);
  EXPECT_EQ(toHex(out), "00 00 00 00 00 7D 40 C3 11 40 C1 C1 C2 FF EF");
  hostSends("00 00 00 00 01 F1 C2 FF EF");
  out.clear();
  p.press(Key::PA1, out);
  EXPECT_EQ(toHex(out), "00 00 00 00 01 6C FF EF");
}

TEST_F(ClientProtocolTest, WholeSessionGivesTheSameScreenInAnyChunking) {
  std::vector<uint8_t> wire =
      hex("FF FD 18 FF FA 18 01 FF F0 FF FD 19 FF FB 19 FF FD 00 FF FB 00"
          "F5 C3 1D 60 C8 C9 11 C1 50 1D 40 13 FF EF F1 C2 11 40 45 C1 FF FF FF EF");
  ClientProtocol whole(options);
  whole.connected(false);
  std::vector<uint8_t> wholeOut;
  whole.receive(wire, wholeOut);
  ASSERT_EQ(whole.oia().lock, Lock::None);
  for (size_t cut = 1; cut < wire.size(); ++cut) {
    ClientProtocol split(options);
    split.connected(false);
    std::vector<uint8_t> out;
    split.receive(std::span(wire).first(cut), out);
    split.receive(std::span(wire).subspan(cut), out);
    ASSERT_EQ(split.terminal(), whole.terminal()) << "cut at " << cut;
    ASSERT_EQ(out, wholeOut) << "cut at " << cut;
  }
}

TEST_F(ClientProtocolTest, InputRefusedWhenDisconnected) {
  classic();
  p.disconnected("host closed the connection");
  std::vector<uint8_t> out;
  EXPECT_EQ(p.type("A"), InputStatus::NotConnected);
  EXPECT_EQ(p.press(Key::Enter, out), InputStatus::NotConnected);
  EXPECT_EQ(p.moveCursor(1), InputStatus::NotConnected);
  EXPECT_EQ(p.oia().disconnectReason, "host closed the connection");
  EXPECT_TRUE(out.empty());
}

TEST_F(ClientProtocolTest, PutTextIsAllOrNothingAndPutFieldCutsAtTheFieldEnd) {
  classic();
  hostSends("F5 C3 1D 60 C1 1D 40 40 40 40 1D 60 FF EF");  // protected 0-1, input 3-5, protected 6
  EXPECT_EQ(p.putText(1, "XYZ"), InputStatus::Inhibited);
  EXPECT_EQ(p.terminal().screen.cell(3).value, 0x40);  // nothing written
  EXPECT_EQ(p.putText(3, "XYZ"), InputStatus::Ok);
  EXPECT_TRUE(p.terminal().screen.fieldAt(3)->isModified());
  EXPECT_EQ(p.putField(4, "ABCD"), InputStatus::Truncated);
  EXPECT_EQ(p.terminal().screen.cell(5).value, 0xC3);
  EXPECT_EQ(p.putField(0, "A"), InputStatus::Inhibited);
  EXPECT_EQ(p.putText(1920, "A"), InputStatus::InvalidPosition);
  EXPECT_EQ(p.putText(1919, "AB"), InputStatus::Inhibited);  // 1919 is in the protected field
}

}  // namespace
}  // namespace tn3270

namespace tn3270 {
namespace {

using StringFile = testsupport::MemoryTransferFile;

// The host's file-transfer fields reach the transfer, its answers go back as records, and
// data bytes FF cross the Telnet layer doubled.
TEST_F(ClientProtocolTest, FileTransferFieldsGoToTheTransferAndBack) {
  classic();
  StringFile file;
  FileTransfer ft({}, defaultCodePage(), file, p.terminal().dftBufferSize);
  p.setTransfer(&ft);
  EXPECT_EQ(
      hostSends(concat({hex("F3 00 06 40 00 F1 C2"), dft::openRequest(false, 0), hex("FF EF")})),
      "88 00 05 D0 00 09 FF EF");
  EXPECT_EQ(
      hostSends("F3 00 0A D0 47 11 01 05 00 80 00 00 0C D0 47 04 C0 80 61 00 07 FF FF 41 FF EF"),
      "88 00 0B D0 47 05 63 06 00 00 00 01 FF EF");
  EXPECT_EQ(file.content, (std::vector<uint8_t>{0xFF, 0x41}));
  p.setTransfer(nullptr);
  EXPECT_EQ(hostSends("F3 00 05 D0 41 12 FF EF"), "");
}

TEST_F(ClientProtocolTest, ReadModifiedDuringAnUploadRepeatsTheLastRecord) {
  classic();
  StringFile file;
  file.content = {'a', 'b'};
  FileTransfer ft({.upload = true}, defaultCodePage(), file, p.terminal().dftBufferSize);
  p.setTransfer(&ft);
  hostSends(concat({hex("F3"), dft::openRequest(false, 0x3FEF), hex("FF EF")}));
  std::string sent = hostSends("F3 00 09 D0 46 11 01 04 00 80 FF EF");
  EXPECT_EQ(sent, "88 00 12 D0 46 05 63 06 00 00 00 01 C0 80 61 00 07 61 62 FF EF");
  EXPECT_EQ(hostSends("F6 FF EF"), sent);
}

}  // namespace
}  // namespace tn3270
