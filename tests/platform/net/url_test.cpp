/*
 * Checks percent escaping and unescaping, scheme extraction and the conversion between file paths
 * and file addresses. The functions are pure, so the tests are tables of input and expected
 * output, with the pairs of opposite functions also run there and back.
 */
#include "platform/net/url.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace net {
namespace {

struct EscapeCase {
  std::string input;
  std::string data;  // EscapeDataString
  std::string uri;   // EscapeUriString
};

// The data form escapes separators such as / and &, while the URI form keeps them. The URI form
// also keeps an escape that is already valid: %41%zz becomes %41%25zz, where the data form gives
// %2541%25zz. Text beyond ASCII is escaped byte by byte, and the explicit length 4 keeps the zero
// byte inside its string.
TEST(Url, EscapingKeepsOnlyWhatEachFormAllows) {
  for (const EscapeCase& c : {
           EscapeCase{"", "", ""},
           EscapeCase{"AZaz09-._~", "AZaz09-._~", "AZaz09-._~"},
           EscapeCase{"a b", "a%20b", "a%20b"},
           EscapeCase{"https://graph.example/123/picture?type=large",
                      "https%3A%2F%2Fgraph.example%2F123%2Fpicture%3Ftype%3Dlarge",
                      "https://graph.example/123/picture?type=large"},
           EscapeCase{"100%", "100%25", "100%25"},
           EscapeCase{"%41%zz", "%2541%25zz", "%41%25zz"},
           EscapeCase{"\"<>\\^`{|}", "%22%3C%3E%5C%5E%60%7B%7C%7D", "%22%3C%3E%5C%5E%60%7B%7C%7D"},
           EscapeCase{"Vi\xe1\xbb\x87t", "Vi%E1%BB%87t", "Vi%E1%BB%87t"},
           EscapeCase{std::string("a\0b\n", 4), "a%00b%0A", "a%00b%0A"},
           EscapeCase{"a+b&c=d", "a%2Bb%26c%3Dd", "a+b&c=d"},
       }) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(EscapeDataString(c.input), c.data);
    EXPECT_EQ(EscapeUriString(c.input), c.uri);
    // Only the data form can be undone for every row: the URI form leaves %41 alone, which would
    // unescape to A.
    EXPECT_EQ(UnescapeUrl(EscapeDataString(c.input)), c.input);
  }
}

// In %%41 the first percent sign has no two hex digits after it and stays, then %41 becomes A. The
// resulting %A is not read again. A plus sign is not turned into a blank.
TEST(Url, UnescapeLeavesBrokenEscapesAsWritten) {
  struct Case {
    std::string input;
    std::string output;
  };
  for (const Case& c : {Case{"%41%42", "AB"}, Case{"%4", "%4"}, Case{"%", "%"}, Case{"%g1", "%g1"},
                        Case{"a+b", "a+b"}, Case{"%e1%BB%87", "\xe1\xbb\x87"}, Case{"%%41", "%A"}}) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(UnescapeUrl(c.input), c.output);
  }
}

TEST(Url, SchemeIsTheLowerCaseNameBeforeTheSeparator) {
  struct Case {
    std::string url;
    std::string scheme;
  };
  for (const Case& c : {Case{"https://a", "https"}, Case{"HTTP://a", "http"}, Case{"file:///x", "file"},
                        Case{"svn+ssh://a", "svn+ssh"}, Case{"a.b/c", ""}, Case{"://a", ""},
                        Case{"1http://a", ""}, Case{"javascript:alert(1)", ""}, Case{"ht tp://a", ""}}) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(UrlScheme(c.url), c.scheme);
  }
}

TEST(Url, FileAddressesRoundTripAndRefuseWhatIsNotALocalAbsolutePath) {
  // The last path holds a literal %41, which must be escaped on the way out or it would come back
  // as A.
  for (const std::string& path : std::vector<std::string>{"/data/cache/abc.png", "/with blank/x y", "/odd/%41#?&"}) {
    SCOPED_TRACE(path);
    const std::string url = FileUrlFromPath(path);
    EXPECT_EQ(url.rfind("file:///", 0), 0u);
    ASSERT_TRUE(FilePathFromUrl(url).has_value());
    EXPECT_EQ(FilePathFromUrl(url)->string(), path);
  }
  EXPECT_EQ(FilePathFromUrl("FILE://localhost/a/b")->string(), "/a/b");
  EXPECT_EQ(FilePathFromUrl("file:///a b")->string(), "/a b");
  // Refused are a host other than localhost, a missing absolute path, another scheme and an
  // escaped zero byte.
  for (const std::string& url : std::vector<std::string>{"file://host/a", "file://a", "file:", "http:///a", "file:///a%00b", ""}) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(FilePathFromUrl(url).has_value());
  }
}

}  // namespace
}  // namespace net
