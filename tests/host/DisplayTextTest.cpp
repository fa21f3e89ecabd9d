// Texts of the plug-in and the server as the host's labels show them.
#include <gtest/gtest.h>

#include "ui/DisplayText.h"

namespace {

TEST(DisplayTextTest, LineBreaksAndEmphasis) {
    struct Case {
        const char* text;
        const char* shown;
    };
    for (Case c : {Case{"Jeden\rDva", "Jeden\nDva"}, Case{"Jeden\r\nDva", "Jeden\nDva"},
                   Case{"Plugin není instalován.\r\x01Nainstalujte jej.\x01",
                        "Plugin není instalován.<br><b>Nainstalujte jej.</b>"},
                   // Emphasised text is rich text: markup in the message itself stays text.
                   Case{"<b>x</b> \x01y\x01", "&lt;b&gt;x&lt;/b&gt; <b>y</b>"}}) {
        EXPECT_EQ(host::DisplayText::forLabel(c.text).toStdString(), c.shown) << c.text;
    }
}

}  // namespace
