/*
 * Checks the registry that stands in for window handles: a receiver is registered with a context,
 * gets a handle, and is called for messages posted to that handle until it is unregistered. The
 * tests share one receiver function whose behaviour is steered by the flags of the Inbox passed as
 * context. They cover dead and null handles, unregistering while a call runs on another thread,
 * and unregistering from inside the call.
 */
#include "platform/hid/hid_port.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

namespace hid = rvl::hid;

// The defaults make receive return at once. Only the two flags that threads watch while a call
// runs are atomic; self and unregisterSelf must be set before the post.
struct Inbox {
    std::vector<uintptr_t> wParams;
    std::atomic<bool> inside{false};
    std::atomic<bool> release{true};
    hid::WindowHandle self = 0;
    bool unregisterSelf = false;
};

void receive(void* context, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    auto* inbox = static_cast<Inbox*>(context);
    inbox->inside = true;
    EXPECT_EQ(message, 0x7EBu);
    EXPECT_EQ(lParam, 0);
    inbox->wParams.push_back(wParam);
    // The wait ends after about 5 seconds at the latest, so a test that never sets release cannot
    // block the poster forever.
    for (int i = 0; i < 5000 && !inbox->release; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (inbox->unregisterSelf)
        hid::unregisterReceiver(inbox->self);
    inbox->inside = false;
}

TEST(WindowRegistryTest, PostsReachTheReceiverUntilItIsUnregistered)
{
    Inbox inbox;
    const hid::WindowHandle window = hid::registerReceiver(&receive, &inbox);
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(hid::isWindow(window));
    EXPECT_TRUE(hid::postMessage(window, 0x7EB, 0x55442211u, 0));
    // Read without any waiting: the receiver has run by the time postMessage returns.
    EXPECT_EQ(inbox.wParams, std::vector<uintptr_t>{0x55442211u});

    // The same function and context registered twice still give two handles, and dropping one is
    // separate from dropping the other.
    const hid::WindowHandle other = hid::registerReceiver(&receive, &inbox);
    EXPECT_NE(other, window);
    hid::unregisterReceiver(other);
    hid::unregisterReceiver(window);
    EXPECT_FALSE(hid::isWindow(window));
    EXPECT_FALSE(hid::postMessage(window, 0x7EB, 1, 0));
    EXPECT_FALSE(hid::isWindow(0));
    EXPECT_EQ(hid::registerReceiver(nullptr, nullptr), 0u);
    // Still the single entry from the first post, so the post to the dead handle did not reach the
    // receiver.
    EXPECT_EQ(inbox.wParams.size(), 1u);
}

TEST(WindowRegistryTest, UnregisterWaitsForACallInProgress)
{
    Inbox inbox;
    inbox.release = false;
    const hid::WindowHandle window = hid::registerReceiver(&receive, &inbox);
    std::thread poster([&] { hid::postMessage(window, 0x7EB, 7, 0); });
    // The call has to be running before the closer starts; otherwise unregistering could come
    // first and have nothing to wait for.
    for (int i = 0; i < 2000 && !inbox.inside; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(inbox.inside);
    std::atomic<bool> unregistered{false};
    std::thread closer([&] {
        hid::unregisterReceiver(window);
        unregistered = true;
    });
    // Gives the closer time to return too early. If it is scheduled late the check merely passes,
    // so a slow machine causes no false failure.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(unregistered) << "returned while the receiver still ran";
    inbox.release = true;
    closer.join();
    poster.join();
    EXPECT_FALSE(inbox.inside);
}

TEST(WindowRegistryTest, AReceiverMayUnregisterItself)
{
    Inbox inbox;
    inbox.unregisterSelf = true;
    // Waiting for the call in progress would here mean a thread waiting for itself, so
    // unregistering from within the receiver has to return.
    inbox.self = hid::registerReceiver(&receive, &inbox);
    EXPECT_TRUE(hid::postMessage(inbox.self, 0x7EB, 1, 0));
    EXPECT_FALSE(hid::isWindow(inbox.self));
}

}  // namespace
