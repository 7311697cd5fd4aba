#include "tn3270/telnet_parser.h"

#include <cstring>

#include "tn3270/telnet_codes.h"

namespace tn3270::telnet {

void Parser::dataBytes(std::span<const uint8_t> run) {
  if (recordOversize_) return;
  if (recordMode_ && run.size() > kMaxRecord - record_.size()) {
    recordOversize_ = true;
    record_.clear();
    return;
  }
  record_.insert(record_.end(), run.begin(), run.end());
}

void Parser::flushText(std::vector<Event>& out) {
  if (recordMode_ || record_.empty()) return;
  Event e;
  e.kind = Event::Kind::Text;
  e.data.swap(record_);
  out.push_back(std::move(e));
}

void Parser::feed(std::span<const uint8_t> bytes, std::vector<Event>& out) {
  while (!bytes.empty()) bytes = bytes.subspan(feedUntilNegotiation(bytes, out));
}

size_t Parser::feedUntilNegotiation(std::span<const uint8_t> bytes, std::vector<Event>& out) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    uint8_t b = bytes[i];
    switch (state_) {
      case State::Data: {
        // The run of data up to the next IAC in one step.
        const void* iac = std::memchr(bytes.data() + i, kIac, bytes.size() - i);
        size_t end = iac ? size_t(static_cast<const uint8_t*>(iac) - bytes.data()) : bytes.size();
        dataBytes(bytes.subspan(i, end - i));
        if (iac) state_ = State::Iac;
        i = end;
        break;
      }

      case State::Iac:
        state_ = State::Data;
        if (b == kIac) {
          dataBytes(std::span<const uint8_t>(&b, 1));
        } else if (b == kEor) {
          Event e;
          if (recordOversize_) {
            e.kind = Event::Kind::Oversize;
          } else {
            e.kind = Event::Kind::Record;
            e.data.swap(record_);
          }
          record_.clear();
          recordOversize_ = false;
          if (recordMode_) {
            out.push_back(std::move(e));
          } else {
            // EOR in stream mode: the text so far goes out as text.
            flushText(out);
          }
        } else if (b == kWill || b == kWont || b == kDo || b == kDont) {
          verb_ = b;
          state_ = State::Verb;
        } else if (b == kSb) {
          sb_.clear();
          sbOversize_ = false;
          state_ = State::Sb;
        } else {
          flushText(out);
          Event e;
          e.kind = Event::Kind::Command;
          e.command = b;
          out.push_back(std::move(e));
        }
        break;

      case State::Verb: {
        flushText(out);
        Event e;
        e.kind = Event::Kind::Negotiation;
        e.command = verb_;
        e.option = b;
        out.push_back(std::move(e));
        state_ = State::Data;
        flushText(out);
        return i + 1;
      }

      case State::Sb:
        if (b == kIac) {
          state_ = State::SbIac;
        } else if (!sbOversize_) {
          if (sb_.size() >= kMaxSubnegotiation) {
            sbOversize_ = true;
          } else {
            sb_.push_back(b);
          }
        }
        break;

      case State::SbIac:
        if (b == kIac) {
          // A doubled IAC inside the subnegotiation is one data byte.
          if (!sbOversize_ && sb_.size() < kMaxSubnegotiation) {
            sb_.push_back(kIac);
          } else {
            sbOversize_ = true;
          }
          state_ = State::Sb;
        } else if (b == kSe) {
          flushText(out);
          Event e;
          if (sb_.empty()) {
            // IAC SB IAC SE names no option: nothing to report.
            state_ = State::Data;
            break;
          }
          if (sbOversize_) {
            e.kind = Event::Kind::Oversize;
            e.option = sb_[0];
          } else {
            e.kind = Event::Kind::Subnegotiation;
            e.option = sb_[0];
            e.data.assign(sb_.begin() + 1, sb_.end());
          }
          out.push_back(std::move(e));
          sb_.clear();
          state_ = State::Data;
          return i + 1;
        } else {
          // IAC followed by anything else ends a broken subnegotiation (RFC 855 leaves this
          // open); what was collected is dropped and the byte is read as a command.
          sb_.clear();
          state_ = State::Iac;
          // (One byte after IAC can never complete a negotiation.)
          feedUntilNegotiation(std::span<const uint8_t>(&b, 1), out);
        }
        break;
    }
  }
  flushText(out);
  return bytes.size();
}

}  // namespace tn3270::telnet
