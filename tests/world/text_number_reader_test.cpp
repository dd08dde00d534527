// TextNumberReader: separators, line ends, tabs, NULs, code 26, hexadecimal and octal, range errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/text_number_reader.h"
#include "world_fixture.h"

using namespace quillmere;

namespace {

// Feeds TextNumberReader short texts held in memory and compares the values and error messages
// that come out. Two tables drive most of it: one of texts with all their values, one of texts
// that must end in a given error. A sweep over all 16-bit values then compares plain decimals with
// tabbed ones, and the last test reads real files through the fixture's data root.
TextNumberReader readerOf(const std::string& text) {
  return TextNumberReader("t.txt", std::vector<std::uint8_t>(text.begin(), text.end()));
}

struct ReadCase {
  const char* what;
  std::string text;
  std::vector<int> values;  // every value the text holds: one more read must fail at the end
};

// A separator ends a value even when nothing stands before it: "1,\r\n2,\r\n" gives 1, then 0 for
// the empty stretch between comma and CRLF, then 2 and 0 again. The NUL case passes its length,
// 10, because a string built from a bare literal would stop at the first NUL; its literal is split
// so that "\0" and the digit after it are not read as one octal escape.
const std::vector<ReadCase> ReadCases{
    {"comma, blanks, comma with blanks, CRLF, CR alone", "1,2 3 , 4\r\n5\r6", {1, 2, 3, 4, 5, 6}},
    {"a run of blanks before and after", "   7    8   ", {7, 8}},
    {"an empty line is a value 0", "1\r\n\r\n2\r\n", {1, 0, 2}},
    {"a comma at a line end is a value 0", "1,\r\n2,\r\n", {1, 0, 2, 0}},
    {"two commas hold a value 0", "1,,2", {1, 0, 2}},
    {"a comma at the very end adds nothing", "1,", {1}},
    {"a CR not followed by LF, then a CR", "5\r\r6", {5, 0, 6}},
    {"a second LF after CRLF is inside the next value", "5\r\n\n6", {5, 6}},
    {"lone line feeds join lines", "1\n2\n3", {123}},
    {"a tab joins two numbers", "1\t2,\t,3\t", {12, 0, 3}},
    {"NULs are dropped",
     std::string("4\0"
                 "2,\0"
                 "5 \0,6",
                 10),
     {42, 5, 6}},
    {"code 26 ends the file", "1,2\x1a,3,4", {1, 2}},
    {"signs and the 16-bit limits",
     "-32768,32767,+5,-0,0000000000012,-000032768",
     {-32768, 32767, 5, 0, 12, -32768}},
    {"hexadecimal is a 16-bit pattern",
     "&H10,&hff,&HFFFF,&H8000,&H7FFF,&H0000FFFF,&H\t1F",
     {16, 255, -1, -32768, 32767, -1, 31}},
    {"octal after &O or & and a digit", "&O17,&o777,&17,&O177777,&0", {15, 511, 15, -1, 0}},
    {"text without a number reads 0", "abc,-,&,&X1,&8,+", {0, 0, 0, 0, 0, 0}},
    {"conversion stops at a fraction or an exponent", "1.9,2e3,-7.5,12abc,&H1G", {1, 2, -7, 12, 1}},
    {"a sign does not lead a hexadecimal value", "-&H10", {0}},
};

TEST(TextNumberReader, ReadsEveryCase) {
  for (const ReadCase& c : ReadCases) {
    SCOPED_TRACE(c.what);
    TextNumberReader reader = readerOf(c.text);
    std::vector<int> read;
    for (std::size_t i = 0; i < c.values.size(); ++i) read.push_back(reader.next());
    EXPECT_EQ(read, c.values);
    // Values are counted from 1, so the read past the end names the count plus one: "1," holds one
    // value and the error speaks of value 2.
    const std::string expected =
        "t.txt: value " + std::to_string(c.values.size() + 1) + ": the file ends before it";
    EXPECT_EQ(failure([&] { reader.next(); }), expected);
  }
}

struct ErrorCase {
  std::string text;
  std::string message;
};

TEST(TextNumberReader, ErrorsNameTheFileAndTheValue) {
  // Lone line feeds do not separate, so six lines of one digit become 123456 and fail as value 1.
  // A very long number is quoted cut short, with its length.
  const std::vector<ErrorCase> cases{
      {"40000", "t.txt: value 1: 40000 is outside -32768..32767"},
      {"1,2,-32769", "t.txt: value 3: -32769 is outside -32768..32767"},
      {"32768", "t.txt: value 1: 32768 is outside -32768..32767"},
      {"99999999999999999999999", "t.txt: value 1: 99999999999999999999999 is outside -32768..32767"},
      {"1\n2\n3\n4\n5\n6", "t.txt: value 1: 123456 is outside -32768..32767"},
      {std::string(300, '7'),
       "t.txt: value 1: 77777777777777777777... (300 characters) is outside -32768..32767"},
      {"7,&H10000", "t.txt: value 2: &H10000 is outside &H0..&HFFFF"},
      {"&O200000", "t.txt: value 1: &O200000 is outside &O0..&O177777"},
      {"&200000", "t.txt: value 1: &200000 is outside &O0..&O177777"},
      {"", "t.txt: value 1: the file ends before it"},
      {"   ", "t.txt: value 1: the file ends before it"},
      {"\x1a"
       "1",
       "t.txt: value 1: the file ends before it"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.text);
    TextNumberReader reader = readerOf(c.text);
    EXPECT_EQ(failure([&] {
                // The loop has no exit of its own; it ends because next() throws, at the end of
                // the text at the latest. For "1,2,-32769" it passes 1 and 2 and stops at value 3.
                for (;;) reader.next();
              }),
              c.message);
  }
}

// The quick path for plain decimals and the careful one (forced here by a tab) give the same results.
TEST(TextNumberReader, EveryWordReadsTheSameOnBothPaths) {
  std::string plain;
  std::string tabbed;
  // v is an int so that it can step past 32767 and end the loop; a 16-bit counter never could.
  for (int v = -32768; v <= 32767; ++v) {
    plain += std::to_string(v) + ",";
    // The tab is dropped and the CRLF ends the value, so "-5\t\r\n" must read as -5.
    tabbed += std::to_string(v) + "\t\r\n";
  }
  TextNumberReader quick = readerOf(plain);
  TextNumberReader careful = readerOf(tabbed);
  for (int v = -32768; v <= 32767; ++v) {
    // ASSERT stops at the first difference, which keeps one slip from being reported for thousands
    // of values.
    ASSERT_EQ(quick.next(), v);
    ASSERT_EQ(careful.next(), v);
  }
  // The nearest values outside the range, each with and without a tab, so both paths must refuse
  // them.
  for (const char* text : {"-32769,", "32768,", "-32769\t,", "32768\t,"}) {
    EXPECT_NE(failure([&] { readerOf(text).next(); }), "") << text;
  }
}

TEST_F(WorldFiles, ReaderOpensItsFileThroughTheKit) {
  write("empty.txt", "");  // an empty file once handed a null pointer to the NUL search
  EXPECT_EQ(failure([] { TextNumberReader("empty.txt").next(); }),
            "empty.txt: value 1: the file ends before it");
  write("list.txt", "3 , 4\r\n");
  TextNumberReader reader("list.txt");
  EXPECT_EQ(reader.next(), 3);
  EXPECT_EQ(reader.next(), 4);
  // Two values were taken but the file was read once, so next() must not go back to the file.
  EXPECT_EQ(timesRead("list.txt"), 1);
  // No next() is called here: a missing file already fails in the constructor.
  EXPECT_EQ(failure([] { TextNumberReader("absent.txt"); }), "absent.txt: cannot be opened: missing");
}

}  // namespace
