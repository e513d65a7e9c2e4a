// The fonts record and the desktop's check of the faces behind it.
#include <gtest/gtest.h>

#include "framework/Lumarind/log_capture.h"
#include "game/addons/addonFonts.h"
#include "platform/text/fonts.h"

using platform::Value;

namespace {

TEST(Fonts, RecordNamesPerPlatform) {
    const Value desktop = addons::addonFonts::fontsRecord(false);
    EXPECT_EQ(desktop["BangoPro"], Value("BangoPro"));
    EXPECT_EQ(desktop["Andes"], Value("Andes"));
    EXPECT_EQ(desktop["AndesExtraBold"], Value("Andes-ExtraBold"));
    const Value android = addons::addonFonts::fontsRecord(true);
    EXPECT_EQ(android["BangoPro"], Value("bango_pro"));
    EXPECT_EQ(android["Andes"], Value("Andesregular"));
    for (const Value& r : {desktop, android}) {
        EXPECT_EQ(r["System"], Value("native.systemFont"));
        EXPECT_EQ(r["SystemBold"], Value("native.systemFontBold"));
    }
    // The desktop's names are the platform font table's: each resolves to its own face.
    for (const char* role : {"BangoPro", "Andes", "AndesExtraBold"})
        EXPECT_NE(platform::text::fontFile(desktop[role].str()), platform::text::fontFile("native.systemFont")) << role;
}

TEST(Fonts, AMissingFaceLogsOneErrorNamingItsPackage) {
    {
        LogCapture log;
        EXPECT_TRUE(addons::addonFonts::checkFaces().empty());  // this machine has the faces
    }
    LogCapture log;
    // Quicksand gone: both roles drawn from it report it, Comic Neue is still there.
    auto lines = addons::addonFonts::checkFaces([](const std::string& name) -> std::string {
        return name == "BangoPro" ? "/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf"
                                  : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    });
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& l : lines) EXPECT_NE(l.find("fonts-quicksand"), std::string::npos) << l;
    EXPECT_NE(lines[0].find("'Andes'"), std::string::npos);
    EXPECT_NE(lines[1].find("'AndesExtraBold'"), std::string::npos);
    EXPECT_TRUE(log.has("install the Debian package fonts-quicksand"));
}

}  // namespace
