/*
 * Feeds ad documents to QuorvaneAds and checks the resulting state and log lines. A document
 * enters as plain XML through temp_parsingxml or setDataObj, or encrypted through init, which sets
 * the load counter, decrypts and then parses. The type decides which attributes are read and what
 * comes next: Local leads to AGlobal, AGlobal to Global, and Global stays. Several tests therefore
 * parse kLocal first to reach the account stage.
 */
#include "publisher/documents/QuorvaneAds.hpp"

#include <gtest/gtest.h>

#include <array>
#include <set>

#include "PackCipher.hpp"
#include "platform/core/Log.hpp"
#include "platform/crypto/StringCipher.hpp"

using platform::log::Capture;
using publisher::QuorvaneAds;
using publisher::XML;

namespace {

constexpr const char* kPassphrase = "Hk6qB9oA0cL7iP0y";  // a test value, not the game's

// Fixed salt and IV give the same text on every run, unlike pack, which draws new ones each time.
// The passphrase must equal the one the fixture's hook returns.
std::string encrypt(const std::string& plain) {
  std::array<std::uint8_t, 32> salt{}, iv{};
  salt.fill(0x11);
  iv.fill(0x22);
  return publisher_pack::encryptText(plain, kPassphrase, salt, iv);
}

// Package2 is the app the fixture reports as installed, so three packages are announced but only
// two reach the list.
const std::string kLocal =
    "<Root><IDs NativePopupCount=\"3\" Package1=\"https://cdn.example/icons/com.pub.alpha.png\""
    " Package2=\"https://cdn.example/icons/com.pub.installed.png\""
    " Package3=\"https://cdn.example/icons/com.pub.gamma.jpg\""
    " DN=\"Quiet Pub\" UR=\"https://pub.example/global.txt\" "
    "AUR=\"https://pub.example/account.txt\"/></Root>";
// Has no DN, UR or AUR: the account stage replaces the list and does not ask for them.
const std::string kAccount =
    "<Account><IDs NativePopupCount=\"1\" "
    "Package1=\"https://cdn.example/icons/com.pub.account.png\"/></Account>";
const std::string kGlobal =
    "<G><IDs NativePopupCount=\"2\" Package1=\"https://cdn.example/a/com.pub.one.png\""
    " Package2=\"https://cdn.example/a/com.pub.two.png\" DN=\"Global Pub\" UR=\"https://g.example/u\""
    " AUR=\"https://g.example/a\"/></G>";

class QuorvaneAdsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ads.android = true;
    // The hook reads the fixture's set through this, so a copy given to another QuorvaneAds still
    // answers from the same set.
    ads.installedAppQuery = [this](const std::string& p) { return installed.count(p) > 0; };
    ads.cipherPassphrase = [] { return std::string(kPassphrase); };
    ads.publishDeveloperName = [this](const std::string& name) { published = name; };
  }

  QuorvaneAds ads;
  std::set<std::string> installed{"com.pub.installed"};
  std::string published;
};

TEST_F(QuorvaneAdsTest, LocalDocumentSetsListTextsAndAdvancesToAccount) {
  Capture cap;
  ASSERT_TRUE(ads.temp_parsingxml(kLocal).ok());
  EXPECT_EQ(ads.xmltype, XML::AGlobal);
  EXPECT_EQ(ads.arlist, (std::vector<std::string>{"https://cdn.example/icons/com.pub.alpha.png",
                                                  "https://cdn.example/icons/com.pub.gamma.jpg"}));
  // This is the number from the document, not the length of the list, which is 2 here because the
  // installed app was left out.
  EXPECT_EQ(ads.adIDs.NativePopupCount, 3);
  EXPECT_EQ(ads.arrpackages, std::vector<std::string>(3));
  EXPECT_EQ(ads.MORE_APPS_DN, "Quiet Pub");
  EXPECT_EQ(published, "Quiet Pub");
  EXPECT_EQ(ads.UR, "https://pub.example/global.txt");
  EXPECT_EQ(ads.AUR, "https://pub.example/account.txt");
  EXPECT_EQ(ads.GUR, "https://cdn.example/icons/com.pub.gamma.jpg");
  EXPECT_FALSE(ads.isDataRead);  // the local document does not count as a remote one
  EXPECT_EQ(cap.count("]]]]]]]]]]]]]]]]]]]]]]]]]]LLLOOOCCCAALLLL]]]]]]]]]]]]]]]]]]]]]]]]]]"), 1);
  // The text says AGlobal although this document was read at the Local stage.
  EXPECT_EQ(cap.count("NativeGameLinkPopupList    - - - - -XML AGlobal - - - - - - "), 1);
  EXPECT_EQ(cap.count("AdIDs.NativePopupCount = 3"), 1);
  EXPECT_EQ(cap.count("XML Type Changed Local to AGlobal"), 1);
  EXPECT_EQ(cap.count("getstringname     https://cdn.example/icons/com.pub.alpha.png"), 1);
  EXPECT_EQ(cap.countErrors(), 5);  // banner, three package names, the type change
}

TEST_F(QuorvaneAdsTest, CrossPromotionListCases) {
  // Case by case: no count gives 0 and an empty list. A gap at Package2 is skipped and Package3 is
  // still read. An installed app is left out. Addresses without a slash or an extension are
  // dropped, yet the count stays 3. Finally " +2 " is accepted as 2, so Package3 is ignored, and
  // the same address given twice is kept twice.
  const struct {
    std::string ids;
    int count;
    std::vector<std::string> list;
  } cases[] = {
      {"<IDs DN='d' UR='u' AUR='a'/>", 0, {}},
      {"<IDs NativePopupCount='3' Package1='h://x/p.one.png' Package3='h://x/p.three.png' DN='d' UR='u' "
       "AUR='a'/>",
       3,
       {"h://x/p.one.png", "h://x/p.three.png"}},
      {"<IDs NativePopupCount='2' Package1='h://x/com.pub.installed.png' Package2='h://x/p.two.png' DN='d' "
       "UR='u' "
       "AUR='a'/>",
       2,
       {"h://x/p.two.png"}},
      {"<IDs NativePopupCount='3' Package1='no-slash.png' Package2='h://x/noextension' Package3='h:/y/z' "
       "DN='d' "
       "UR='u' AUR='a'/>",
       3,
       {}},
      {"<IDs NativePopupCount=' +2 ' Package1='h://x/p.a.png' Package2='h://x/p.a.png' "
       "Package3='h://x/p.c.png' "
       "DN='d' UR='u' AUR='a'/>",
       2,
       {"h://x/p.a.png", "h://x/p.a.png"}},
  };
  for (const auto& c : cases) {
    QuorvaneAds fresh;
    fresh.android = true;
    fresh.installedAppQuery = ads.installedAppQuery;
    // The old entry must disappear even when the document announces no packages, so the list is
    // rebuilt and not appended to.
    fresh.arlist = {"stale"};
    ASSERT_TRUE(fresh.temp_parsingxml("<R>" + c.ids + "</R>").ok()) << c.ids;
    EXPECT_EQ(fresh.adIDs.NativePopupCount, c.count) << c.ids;
    EXPECT_EQ(fresh.arlist, c.list) << c.ids;
  }
}

TEST_F(QuorvaneAdsTest, OffAndroidTheListIsLeftAlone) {
  // Only the list depends on the platform; the remaining attributes are still read, as the AUR
  // check shows.
  ads.android = false;
  ads.arlist = {"kept"};
  Capture cap;
  ASSERT_TRUE(ads.temp_parsingxml(kLocal).ok());
  EXPECT_EQ(ads.arlist, std::vector<std::string>{"kept"});
  EXPECT_EQ(cap.count("Else Android AdIcon"), 1);
  // The installed set does contain this package, but off Android the question is answered with
  // false.
  EXPECT_FALSE(ads.isapppresent("com.pub.installed"));
  EXPECT_EQ(ads.AUR, "https://pub.example/account.txt");
}

// The first IDs element moves the type to AGlobal, so the second is read by the account rules: it
// replaces the list but not DN or AUR, which stay d1 and a1.
TEST_F(QuorvaneAdsTest, SecondIdsElementOfTheLocalDocumentIsReadAsAccount) {
  const std::string doc =
      "<R><IDs NativePopupCount='1' Package1='h://x/p.first.png' DN='d1' UR='u1' AUR='a1'/><Other/>"
      "<IDs NativePopupCount='1' Package1='h://x/p.second.png' DN='d2' UR='u2' AUR='a2'/></R>";
  Capture cap;
  ASSERT_TRUE(ads.temp_parsingxml(doc).ok());
  // After init the counter would be 2, and finishing an account element would move the type on to
  // Global.
  EXPECT_EQ(ads.xmltype, XML::AGlobal);  // the load counter is 0
  EXPECT_EQ(ads.arlist, std::vector<std::string>{"h://x/p.second.png"});
  EXPECT_EQ(ads.MORE_APPS_DN, "d1");
  EXPECT_EQ(ads.AUR, "a1");
  EXPECT_EQ(cap.count("NativeGameLinkPopupList    - - - - -XML AGlobal - - - - - - "), 2);
}

// The start-up chain: local, then account and global documents through init.
TEST_F(QuorvaneAdsTest, RemoteDocumentsThroughInit) {
  ASSERT_TRUE(ads.temp_parsingxml(kLocal).ok());
  {
    Capture cap;
    ASSERT_TRUE(ads.init(encrypt(kAccount)).ok());
    EXPECT_EQ(ads.xmltype, XML::Global);
    // init sets the counter to 2 before it parses, and completing the account stage puts it back
    // to 0. The global document below has no such reset and leaves 2.
    EXPECT_EQ(ads.isadIDS_loadcounter, 0);
    EXPECT_EQ(ads.arlist, std::vector<std::string>{"https://cdn.example/icons/com.pub.account.png"});
    EXPECT_EQ(ads.MORE_APPS_DN, "Quiet Pub");  // not read from the account document
    EXPECT_TRUE(ads.isDataRead);
    EXPECT_EQ(cap.count("Setting Data for Parsing."), 1);
    EXPECT_EQ(cap.count("isadIDS_loadcounter  2"), 1);
    EXPECT_EQ(cap.count("]]]]]]]]]]]]]]]]]]]]]]]]]   AACCOOUUNNTT ]]]]]]]]]]]]]]]]]]]]]]]]]]"), 1);
    EXPECT_EQ(cap.count("Acount type complete"), 1);
    EXPECT_EQ(cap.count("Successfully Read::::"), 1);
    EXPECT_EQ(cap.entries().back().text, "0");  // the counter after the parse reset it
  }
  {
    Capture cap;
    // The added line feed shows that white space after the encrypted text does no harm.
    ASSERT_TRUE(ads.init(encrypt(kGlobal) + "\n").ok());
    EXPECT_EQ(ads.xmltype, XML::Global);
    EXPECT_EQ(ads.isadIDS_loadcounter, 2);
    EXPECT_EQ(ads.MORE_APPS_DN, "Global Pub");
    EXPECT_EQ(ads.UR, "https://g.example/u");
    EXPECT_EQ(ads.arlist.size(), 2u);
    EXPECT_EQ(cap.count("Globalxml type complete"), 1);
    EXPECT_EQ(cap.entries().back().text, "2");
  }
  // A failed fetch only sets the counter.
  Capture cap;
  ASSERT_TRUE(ads.init(std::nullopt).ok());
  EXPECT_EQ(ads.isadIDS_loadcounter, 1);
  EXPECT_EQ(cap.entries().back().text, "1");
}

TEST_F(QuorvaneAdsTest, AccountDocumentThatIsNotXmlRepeatsTheLocalOne) {
  ASSERT_TRUE(ads.temp_parsingxml(kLocal).ok());
  Capture cap;
  // The text decrypts but does not parse, so the document read before it is still held and is now
  // read by the account rules. Its list is built again, and the type moves on as if an account
  // document had come.
  ASSERT_TRUE(ads.init(encrypt("this is <not xml")).ok());
  EXPECT_TRUE(cap.contains("XML: "));
  EXPECT_EQ(ads.xmltype, XML::Global);
  EXPECT_EQ(ads.arlist.size(), 2u);  // the local list again
  EXPECT_EQ(ads.MORE_APPS_DN, "Quiet Pub");
}

TEST_F(QuorvaneAdsTest, RefusedDocumentsKeepEarlierValuesAndTheType) {
  // countAfter shows how far reading got. A malformed count or one out of range stops before
  // anything is stored, so 7 remains. A missing count is stored as 0. A missing DN is noticed only
  // after the count 1 was stored. 2000000000 fits an int and fails the range check, while
  // 99999999999 does not fit and is reported as no integer.
  const struct {
    std::string document, line;
    int countAfter;
  } cases[] = {
      {"<R><IDs NativePopupCount='1' Package1='h://x/p.a.png' UR='u' AUR='a'/></R>",
       "Ad document: IDs element has no \"DN\" attribute", 1},
      {"<R><IDs DN='d' AUR='a'/></R>", "Ad document: IDs element has no \"UR\" attribute", 0},
      {"<R><IDs DN='d' UR='u'/></R>", "Ad document: IDs element has no \"AUR\" attribute", 0},
      {"<R><IDs NativePopupCount='two' DN='d' UR='u' AUR='a'/></R>",
       "Ad document: NativePopupCount \"two\" is not an integer", 7},
      {"<R><IDs NativePopupCount='1.5' DN='d' UR='u' AUR='a'/></R>",
       "Ad document: NativePopupCount \"1.5\" is not an integer", 7},
      {"<R><IDs NativePopupCount='-1' DN='d' UR='u' AUR='a'/></R>",
       "Ad document: NativePopupCount -1 is outside 0 to 1000", 7},
      {"<R><IDs NativePopupCount='2000000000' DN='d' UR='u' AUR='a'/></R>",
       "Ad document: NativePopupCount 2000000000 is outside 0 to 1000", 7},
      {"<R><IDs NativePopupCount='99999999999' DN='d' UR='u' AUR='a'/></R>",
       "Ad document: NativePopupCount \"99999999999\" is not an integer", 7},
      {"not xml at all", "Ad document: no document has been read", 7},
  };
  for (const auto& c : cases) {
    QuorvaneAds fresh;
    fresh.android = true;
    // A start value no case contains, so an untouched count can be told from one that was written.
    fresh.adIDs.NativePopupCount = 7;
    Capture cap;
    const auto r = fresh.temp_parsingxml(c.document);
    ASSERT_FALSE(r.ok()) << c.document;
    EXPECT_EQ(r.error(), c.line);
    EXPECT_EQ(cap.count(c.line), 1) << c.document;
    // The type moves on only after a complete read, so the next document would again be read as
    // the local one.
    EXPECT_EQ(fresh.xmltype, XML::Local) << c.document;
    EXPECT_EQ(fresh.adIDs.NativePopupCount, c.countAfter) << c.document;
  }
  // The list and DN set before a missing UR stay set.
  QuorvaneAds partial;
  partial.android = true;
  ASSERT_FALSE(
      partial.temp_parsingxml("<R><IDs NativePopupCount='1' Package1='h://x/p.a.png' DN='d'/></R>").ok());
  EXPECT_EQ(partial.arlist, std::vector<std::string>{"h://x/p.a.png"});
  EXPECT_EQ(partial.MORE_APPS_DN, "d");
  EXPECT_EQ(partial.UR, "");
}

TEST_F(QuorvaneAdsTest, RemoteTextThatDoesNotDecryptKeepsTheCounterAtTwo) {
  ASSERT_TRUE(ads.temp_parsingxml(kLocal).ok());
  std::string wrongKey;
  {
    std::array<std::uint8_t, 32> salt{}, iv{};
    wrongKey = publisher_pack::encryptText(kAccount, "another-passphrs", salt, iv);
  }
  // The three cases fail at different steps: the cipher check, the Base64 decoding and the length
  // check.
  const struct {
    std::string text, line;
  } cases[] = {
      {wrongKey, "Ad document: encrypted text does not decrypt (wrong passphrase or damaged data)"},
      {"%%%", "Ad document: encrypted text is not Base64"},
      {"", "Ad document: encrypted text is too short"},
  };
  for (const auto& c : cases) {
    Capture cap;
    const auto r = ads.init(c.text);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(cap.count(c.line), 1);
    // count compares whole lines, so the earlier line that ends in the same digit does not match.
    EXPECT_EQ(cap.count("2"), 0);  // the counter line is not reached
    EXPECT_FALSE(cap.contains(kPassphrase));
    // The counter was set before decryption. A 2 alone therefore does not prove that a document
    // was read; the type still being AGlobal shows it was not.
    EXPECT_EQ(ads.isadIDS_loadcounter, 2);
    EXPECT_EQ(ads.xmltype, XML::AGlobal);
  }
  // The hook is asked again on each init, so replacing it takes effect with the next document.
  ads.cipherPassphrase = [] { return std::string(); };
  Capture cap;
  EXPECT_FALSE(ads.init(encrypt(kAccount)).ok());
  EXPECT_EQ(cap.count("Ad document: the cipher passphrase is not configured"), 1);
}

TEST_F(QuorvaneAdsTest, HaltAndAlreadyReadDocumentsAreNotParsed) {
  // While halted, both entry points return ok without logging or touching any state, so an ok
  // result does not mean that something was parsed.
  ads.HaltEverything = true;
  Capture cap;
  EXPECT_TRUE(ads.init(encrypt(kLocal)).ok());
  EXPECT_TRUE(ads.setDataObj(kLocal).ok());
  EXPECT_TRUE(cap.entries().empty());
  EXPECT_EQ(ads.isadIDS_loadcounter, 0);
  EXPECT_FALSE(ads.xmlObj);

  ads.HaltEverything = false;
  ads.xmltype = XML::AGlobal;
  // With this flag set, an account document is turned away before parsing, and that too returns
  // ok; xmlObj stays empty.
  ads.isDataRead = true;
  EXPECT_TRUE(ads.setDataObj(kAccount).ok());
  EXPECT_EQ(cap.count("Data Already Set..:"), 1);
  EXPECT_FALSE(ads.xmlObj);
  // The global document may always be read again.
  ads.xmltype = XML::Global;
  EXPECT_TRUE(ads.setDataObj(kGlobal).ok());
  EXPECT_EQ(ads.MORE_APPS_DN, "Global Pub");
}

TEST(QuorvaneAdsStatic, ProductNameOfAnIconAddress) {
  // The name is what lies between the last slash and the last dot after it:
  // "icons/com.pub.game.png" gives "com.pub.game". Both marks are required. ".png" has both with
  // nothing between them and gives an empty name, which is not the same as no name.
  const struct {
    std::string_view address;
    std::optional<std::string> package;
  } cases[] = {
      {"https://cdn.example/icons/com.pub.game.png", "com.pub.game"},
      {"https://cdn.example/icons/game.png", "game"},
      {"https://cdn.example/icons/.png", ""},
      {"https://cdn.example/icons/noext", std::nullopt},
      {"https://cdn.example/icons/", std::nullopt},
      {"com.pub.game.png", std::nullopt},
      {"a/b", std::nullopt},
  };
  for (const auto& c : cases) {
    Capture cap;
    EXPECT_EQ(QuorvaneAds::GetProductName(c.address), c.package) << c.address;
    // The address is logged before it is judged, so refused addresses leave the line as well.
    EXPECT_EQ(cap.count("getstringname     " + std::string(c.address)), 1);
  }
}

TEST_F(QuorvaneAdsTest, RandomEntryOfThePackageArray) {
  // A fixed seed makes the draws repeatable. With three entries, 200 draws leave practically no
  // chance of missing one.
  platform::Random random(3);
  // An empty array gives nullopt, so callers have to check before using the result.
  EXPECT_EQ(ads.getaddsurlpackage(random), std::nullopt);
  ads.arrpackages = {"a", "b", "c"};
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) seen.insert(*ads.getaddsurlpackage(random));
  EXPECT_EQ(seen, (std::set<std::string>{"a", "b", "c"}));
}

}  // namespace
