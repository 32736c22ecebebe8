#include "common/page_events.h"

#include <atomic>

namespace {
std::atomic<PageEventSink*> current{nullptr};
}

PageEventSink* clientHandler() { return current.load(); }
PageEventSink* setClientHandler(PageEventSink* sink) { return current.exchange(sink); }
