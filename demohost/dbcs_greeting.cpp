#include "demohost/dbcs_greeting.h"

#include <cstdint>

namespace demohost {
namespace {

// Each fits one line of a 24x80 screen, SO and SI counted.
constexpr Greeting kJapanese = {"TALVOR デモホストへようこそ。利用者名と合言葉を入れてください。",
                                "コマンドは上の行のとおりです。"};
constexpr Greeting kSimplifiedChinese = {"欢迎使用 TALVOR 演示主机。请输入用户名和密码。",
                                         "命令见上一行。"};
constexpr Greeting kTraditionalChinese = {"歡迎使用 TALVOR 示範主機。請輸入使用者名稱和密碼。",
                                          "命令見上一行。"};
constexpr Greeting kKorean = {"TALVOR 데모 호스트에 오신 것을 환영합니다.",
                              "명령은 위 줄과 같습니다."};

struct PageLanguage {
  uint16_t page;
  const Greeting* greeting;
};

constexpr PageLanguage kLanguages[] = {
    {930, &kJapanese},
    {939, &kJapanese},
    {1390, &kJapanese},
    {1399, &kJapanese},
    {935, &kSimplifiedChinese},
    {1388, &kSimplifiedChinese},
    {937, &kTraditionalChinese},
    {933, &kKorean},
    {1364, &kKorean},
};

}  // namespace

const Greeting* greetingFor(const tn3270::CodePage& page) {
  for (const PageLanguage& l : kLanguages) {
    if (l.page == page.number) return l.greeting;
  }
  return nullptr;
}

}  // namespace demohost
