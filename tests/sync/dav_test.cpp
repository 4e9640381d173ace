// The WebDAV answers as servers write them: prefixes of their own, a
// default namespace, removed members, and documents that try to reach out.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tools/sync/dav.h"

namespace sync_test {
namespace {

// Both shapes carry the same answer: one live member, one removed member and the token t7. The
// first takes DAV: as the default namespace, the second binds it to a prefix and pads the href
// with a newline and blanks, so a parser that compares prefixes or raw text passes at most one of
// them.
TEST(Multistatus, ElementsAreKnownByNamespaceNotByPrefix) {
  const char* shapes[] = {
      "<multistatus xmlns=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:carddav\"><sync-token>t7</sync-token>"
      "<response><href>/a/b%20c.vcf</href><propstat><prop><getetag>\"e1\"</getetag>"
      "<C:address-data>BEGIN:VCARD</C:address-data></prop><status>HTTP/1.1 200 OK</status></propstat>"
      "<propstat><prop><displayname/></prop><status>HTTP/1.1 404 Not Found</status></propstat></response>"
      "<response><href>/a/gone.vcf</href><status>HTTP/1.1 404 Not Found</status></response></multistatus>",
      "<D:multistatus xmlns:D=\"DAV:\" xmlns:card=\"urn:ietf:params:xml:ns:carddav\"><D:sync-token>t7"
      "</D:sync-token><D:response><D:href>\n /a/b%20c.vcf </D:href><D:propstat><D:prop><D:getetag>\"e1\""
      "</D:getetag><card:address-data>BEGIN:VCARD</card:address-data></D:prop><D:status>HTTP/1.1 200 OK"
      "</D:status></D:propstat></D:response><D:response><D:href>/a/gone.vcf</D:href><D:status>HTTP/1.1 404 "
      "Not Found</D:status></D:response></D:multistatus>",
  };
  for (const char* body : shapes) {
    SCOPED_TRACE(body);
    orvsync::Multistatus ms = orvsync::ParseMultistatus(body);
    ASSERT_TRUE(ms.ok);
    EXPECT_EQ(ms.sync_token, "t7");
    ASSERT_EQ(ms.responses.size(), 2u);
    // HrefKey is compared here, not the raw href: "/a/b%20c.vcf" must come out as "/a/b c.vcf", in
    // the second shape without the white space around it.
    EXPECT_EQ(orvsync::HrefKey(ms.responses[0].href), "/a/b c.vcf");
    // Fatal when null, because the next line dereferences the same lookup.
    ASSERT_NE(ms.responses[0].Prop(orvsync::kDav, "getetag"), nullptr);
    // The double quotes belong to the ETag's value and have to survive the parse.
    EXPECT_EQ(ms.responses[0].Prop(orvsync::kDav, "getetag")->text, "\"e1\"");
    EXPECT_EQ(ms.responses[0].Prop(orvsync::kCardDav, "address-data")->text, "BEGIN:VCARD");
    EXPECT_EQ(ms.responses[0].Prop(orvsync::kDav, "displayname"), nullptr) << "a 404 propstat is no property";
    // This status stands directly in the response, outside a propstat, which is how a removed
    // member is told from a missing property.
    EXPECT_EQ(ms.responses[1].status, 404);
  }
  // The right local name in another namespace is not DAV's.
  orvsync::Multistatus other = orvsync::ParseMultistatus("<multistatus xmlns=\"urn:x\"><response/></multistatus>");
  EXPECT_FALSE(other.ok);
}

TEST(Multistatus, AnAnswerNeverReadsFilesOrExpandsWithoutLimit) {
  {
    // The temporary stream is destroyed at the end of the statement, so the text is on disk before
    // the parser could look for it.
    std::ofstream("/tmp/orvalis-dav-secret.txt") << "the-secret";
  }
  const std::string external =
      "<?xml version=\"1.0\"?><!DOCTYPE m [<!ENTITY x SYSTEM \"file:///tmp/orvalis-dav-secret.txt\">]>"
      "<multistatus xmlns=\"DAV:\"><response><href>&x;</href></response></multistatus>";
  orvsync::Multistatus ms = orvsync::ParseMultistatus(external);
  // Whether the parse succeeds is left open: a refused document with no responses passes as well
  // as one whose entity stayed empty.
  for (const orvsync::DavResponse& r : ms.responses) EXPECT_EQ(r.href.find("the-secret"), std::string::npos);
  std::remove("/tmp/orvalis-dav-secret.txt");

  std::string laughs;
  char prev;
  laughs = "<?xml version=\"1.0\"?><!DOCTYPE m [<!ENTITY a \"hahahahahahahahahaha\">";
  prev = 'a';
  // Each entity from b to k names the one before it ten times, so k stands for ten to the tenth
  // copies of a's text. The step prev = c++ hands the old letter to prev before c moves on.
  for (char c = 'b'; c <= 'k'; prev = c++) {
    laughs += std::string("<!ENTITY ") + c + " \"";
    for (int i = 0; i < 10; ++i) laughs += std::string("&") + prev + ";";
    laughs += "\">";
  }
  laughs += "]><multistatus xmlns=\"DAV:\"><response><href>&k;</href></response></multistatus>";
  ms = orvsync::ParseMultistatus(laughs);
  // The limit is 1 MiB for an href; an empty list of responses meets it too.
  for (const orvsync::DavResponse& r : ms.responses) EXPECT_LT(r.href.size(), 1u << 20);
}

}  // namespace
}  // namespace sync_test
