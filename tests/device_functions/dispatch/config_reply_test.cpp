#include "device_functions/dispatch/config_reply.h"

#include "recording_page_events.h"

#include <gtest/gtest.h>

namespace {

pugi::xml_document parsed(const char* text)
{
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(text)) << text;
    return document;
}

TEST(ConfigReplyTest, ReadBackReplyForms)
{
    const char* request =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<configuration Ver=\"M1.0\" name=\"本地配置\" action=\"reset\">"
        "<key name=\"UsbId\" value=\"QWT-GMC-V1.1.0\"/>"
        "<dpi action=\"get\" current=\"0\"><key name=\"Dpi0\" action=\"set\" x=\"800\"/></dpi>"
        "<parameters><key name=\"Reportrate\" action=\"Get\" value=\"125\"/></parameters>"
        "</configuration>";
    struct Case {
        QStringList removed;
        const char* expected;
    } cases[] = {
        {{"get"},
         "\n<configuration Ver=\"M1.0\" name=\"本地配置\" action=\"reset\">\n"
         "\t<key name=\"UsbId\" value=\"QWT-GMC-V1.1.0\" />\n"
         "\t<dpi  current=\"0\">\n"
         "\t\t<key name=\"Dpi0\" action=\"set\" x=\"800\" />\n"
         "\t</dpi>\n"
         "\t<parameters>\n"
         "\t\t<key name=\"Reportrate\" action=\"Get\" value=\"125\" />\n"
         "\t</parameters>\n"
         "</configuration>\n"},
        {{"set", "get"},
         "\n<configuration Ver=\"M1.0\" name=\"本地配置\" action=\"reset\">\n"
         "\t<key name=\"UsbId\" value=\"QWT-GMC-V1.1.0\" />\n"
         "\t<dpi  current=\"0\">\n"
         "\t\t<key name=\"Dpi0\"  x=\"800\" />\n"
         "\t</dpi>\n"
         "\t<parameters>\n"
         "\t\t<key name=\"Reportrate\" action=\"Get\" value=\"125\" />\n"
         "\t</parameters>\n"
         "</configuration>\n"},
    };
    pugi::xml_document document = parsed(request);
    for (const Case& c : cases)
        EXPECT_EQ(readBackReply(document, c.removed), QString::fromUtf8(c.expected)) << c.removed.join(",").toStdString();
}

// Values an applier read go into the parsed copy; the answer carries them.
TEST(ConfigReplyTest, ReadBackReplyCarriesValuesWrittenIntoTheDocument)
{
    pugi::xml_document document = parsed("<configuration><key name=\"SN\" action=\"get\" value=\"\"/></configuration>");
    document.child("configuration").child("key").attribute("value").set_value("0x01,0x1a");
    EXPECT_EQ(readBackReply(document, {"get"}),
              QString("\n<configuration>\n\t<key name=\"SN\"  value=\"0x01,0x1a\" />\n</configuration>\n"));
}

TEST(ConfigReplyTest, EchoRemovesOnlyTheNamedActionTextsExactly)
{
    const QString request =
        "<configuration action=\"reset\"><key name=\"A\" action=\"set\"/><key name=\"B\" action=\"delete\"/>"
        "<key name=\"C\" action=\"get\"/><key name=\"D\" action=\"Set\"/><key name=\"E\" action='set'/></configuration>";
    EXPECT_EQ(removeActionTexts(request, {"set", "reset", "delete"}),
              "<configuration ><key name=\"A\" /><key name=\"B\" />"
              "<key name=\"C\" action=\"get\"/><key name=\"D\" action=\"Set\"/><key name=\"E\" action='set'/></configuration>");
    EXPECT_EQ(removeActionTexts(request, {}), request);
}

TEST(ConfigReplyTest, SendSaveXmlReachesThePageOrIsLost)
{
    sendSaveXml("<configuration/>");  // no client: nothing happens
    RecordingPageEvents page;
    sendSaveXml("<configuration/>");
    ASSERT_EQ(page.events().size(), 1);
    EXPECT_EQ(page.events()[0], (RecordedPageEvent{"OnNotifySaveXml", {"<configuration/>"}}));
}

}  // namespace
