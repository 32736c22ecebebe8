// The one origin rule of the page API, and the attacks it stops.
#include "cefclient/portal_origin.h"

#include <gtest/gtest.h>

namespace {

TEST(PortalOrigin, OnlyPortalFramesUseThePageApi)
{
    const QString portalPage = "ravelin://portal/local/Halvard/client.html";
    struct Case {
        const char* what;
        QString topUrl;
        int frame;
        QString reportedOrigin;
        bool allowed;
    } cases[] = {
        {"the portal's top frame", portalPage, 0, "", true},
        {"a portal frame inside a portal page", portalPage, 3, "ravelin://portal", true},
        {"the portal root's own pages", "ravelin://portal/frontend/web/x.html", 0, "", true},
        {"the portal host written in capitals", "ravelin://PORTAL/local/Halvard/client.html", 0, "", true},
        // a foreign page shown in a pop-up, and what its copy of the bridge claims
        {"a remote top frame", "http://127.0.0.1:8000/remote.html", 0, "", false},
        {"a remote top frame claiming a portal sub-frame", "http://127.0.0.1:8000/remote.html", 1,
         "ravelin://portal", false},
        // frames of another origin inside a portal page
        {"a remote frame in a portal page", portalPage, 1, "http://127.0.0.1:8000", false},
        {"a sandboxed or data: frame", portalPage, 1, "null", false},
        {"a frame that names no origin", portalPage, 1, "", false},
        {"a frame claiming the portal with a path", portalPage, 1, "ravelin://portal/", false},
        {"a frame of the portal's host on another scheme", portalPage, 1, "https://portal", false},
        // top frames that only look like the portal
        {"another host of our scheme", "ravelin://other/local/Halvard/client.html", 0, "", false},
        {"a longer host", "ravelin://portalx/local/Halvard/client.html", 0, "", false},
        {"a sub-domain of another name", "ravelin://portal.evil/local/Halvard/client.html", 0, "", false},
        {"the portal's host over https", "https://portal/local/Halvard/client.html", 0, "", false},
        {"the portal's host with a port", "ravelin://portal:8080/local/Halvard/client.html", 0, "", false},
        {"the error page", "data:text/html;base64,PGh0bWw+", 0, "", false},
        {"an empty page", "about:blank", 0, "", false},
        {"a local file", "file:///tmp/client.html", 0, "", false},
        {"no page yet", "", 0, "", false},
    };
    const PortalOrigin rule("ravelin://portal/");
    for (const Case& c : cases)
        EXPECT_EQ(rule.allows(PortalOrigin::originOf(QUrl(c.topUrl)), c.frame, c.reportedOrigin), c.allowed)
            << c.what;
}

TEST(PortalOrigin, WritesOriginsAsBrowsersDo)
{
    struct Case {
        const char* url;
        const char* origin;
    } cases[] = {
        {"ravelin://portal/local/a.html?x#y", "ravelin://portal"},
        {"http://127.0.0.1:8000/a.html", "http://127.0.0.1:8000"},
        {"http://example.com:80/", "http://example.com"},
        {"https://example.com:443/", "https://example.com"},
        {"https://user@example.com:8443/", "https://example.com:8443"},
        {"data:text/html,x", "null"},
        {"", "null"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PortalOrigin::originOf(QUrl(c.url)), c.origin) << c.url;
    EXPECT_EQ(PortalOrigin("ravelin://portal/").origin(), "ravelin://portal");
}

}  // namespace
