// The text rules of the Windows notifications plug-in: what it reads of the app's arguments, the tag it
// sends back, and the texts cut to the notification area's buffers.
#include "NotificationText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>

namespace text = vellora_notifications;

TEST(WindowsNotificationText, StringMembersOfTheArguments) {
  using Members = std::map<std::string, std::string>;
  struct Case {
    const char* json;
    std::optional<Members> members;
  };
  const Case cases[] = {
      {R"({"tag":"class:7:m1","title":"حصة","body":"a\nb","action":"Open"})",
       Members{{"tag", "class:7:m1"}, {"title", "حصة"}, {"body", "a\nb"}, {"action", "Open"}}},
      // other values are read over, nested ones too
      {R"( { "defaultColor" : 4288499933, "debug":true, "x":null, "n":[1,{"a":"}"}], "channelKey":"basic" } )",
       Members{{"channelKey", "basic"}}},
      {"{}", Members{}},
      // escapes: quote, backslash, slash, control, a character outside the basic plane as a pair, a lone half
      {R"({"t":"\"\\\/\t\u00e9\ud83d\ude00\ud83d!"})", Members{{"t", "\"\\/\té😀\xEF\xBF\xBD!"}}},
      {R"({"t":"a\ud83dx"})", Members{{"t", "a\xEF\xBF\xBDx"}}},
      // not one object
      {"", std::nullopt},
      {"null", std::nullopt},
      {R"(["a"])", std::nullopt},
      {R"({"t":"unclosed})", std::nullopt},
      {R"({"t":"a"} {})", std::nullopt},
      {R"({"t":"bad \q"})", std::nullopt},
      {R"({"t":"raw
line"})", std::nullopt},
      {R"({"t":})", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(text::stringMembers(c.json), c.members) << c.json;
}

TEST(WindowsNotificationText, TagBackAsJsonAndTextsAsUtf16CutToTheirBuffers) {
  EXPECT_EQ(text::jsonString("class:7:m\"1\\\n\x01"), R"("class:7:m\"1\\\n\u0001")");
  // what goes out is read back the same
  EXPECT_EQ(text::stringMembers("{\"tag\":" + text::jsonString("a\"\\\t\x1f" "b") + "}")->at("tag"), "a\"\\\t\x1f" "b");

  EXPECT_EQ(text::utf16("aé€😀"), u"aé€😀");
  // broken UTF-8: a stray continuation, a cut sequence, an over-long form, an encoded half of a pair
  EXPECT_EQ(text::utf16("a\x80" "b\xE2\x82"), u"a\uFFFDb\uFFFD\uFFFD");
  EXPECT_EQ(text::utf16("\xC0\xAF\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD");

  struct Case {
    std::u16string text;
    std::size_t capacity;
    std::u16string fitted;
  };
  const Case cases[] = {
      {u"abc", 4, u"abc"},         // fits with its zero
      {u"abcd", 4, u"ab…"},        // one too many
      {u"abcdef", 4, u"ab…"},
      {u"a😀bc", 4, u"a…"},         // the cut would part the pair
      {u"ab😀c", 4, u"ab…"},        // the pair lies after the cut
      {u"😀😀", 4, u"😀…"},
      {u"abc", 1, u""},
      {u"abc", 0, u""},
  };
  for (const Case& c : cases) {
    const std::u16string got = text::fitted(c.text, c.capacity);
    EXPECT_EQ(got, c.fitted) << c.capacity;
    EXPECT_LT(got.size(), std::max<std::size_t>(c.capacity, 1));
  }
  // a balloon's title: 63 units and the zero
  const std::u16string title = text::fitted(text::utf16(std::string(70, 'x')), 64);
  EXPECT_EQ(title.size(), 63u);
  EXPECT_EQ(title.back(), u'…');
}
