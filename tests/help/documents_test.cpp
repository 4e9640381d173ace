// The help documents as shipped: each exists, is plain text and fits
// the viewer that shows it (no line wider than its text item, no more text
// than the item holds).
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "resources/store.h"
#include "toolkit/testing.h"
#include "toolkit/toolkit.h"

namespace {

struct Doc {
  const char* name;
  int dialog;
};
const Doc kDocs[] = {{"address1.doc", 102}, {"clients.doc", 104}, {"comments.doc", 106},
                     {"schedule.doc", 112}, {"calendar.doc", 114}, {"printer.doc", 116},
                     {"desk.doc", 118}};

TEST(HelpDocuments, EachIsPlainTextThatFitsItsViewer) {
  WXT_Start(80, 24);
  ASSERT_EQ(RSRC_OpenResourceFile(ORVALIS_SOURCE_DIR "/resources/scripts/co11.rsc"), 1);
  for (const Doc& doc : kDocs) {
    SCOPED_TRACE(doc.name);
    std::ifstream in(std::string(ORVALIS_SOURCE_DIR "/resources/docs/") + doc.name, std::ios::binary);
    ASSERT_TRUE(in) << "missing";
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();

    WindowPtr viewer = DLOG_New(doc.dialog);
    ASSERT_NE(viewer, nullptr);
    const WX_Rect box = WXT_ItemRect(viewer, 1);
    const size_t width = size_t(box.right - box.left);
    DLG_Dispose(viewer);

    ASSERT_FALSE(text.empty());
    EXPECT_LE(text.size(), size_t(TE_MAX_TEXT));
    EXPECT_EQ(text.back(), '\n');
    size_t line = 1, column = 0;
    for (char c : text) {
      if (c == '\n') {
        ++line;
        column = 0;
        continue;
      }
      ASSERT_TRUE(c >= 0x20 && c < 0x7F) << "line " << line << ": byte " << int(uint8_t(c));
      ASSERT_LT(column++, width) << "line " << line << " is wider than the viewer";
    }
  }
  WXT_Reset();
}

}  // namespace
