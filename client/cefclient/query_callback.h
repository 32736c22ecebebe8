#pragma once
// The reply side of one page request. The page's onSuccess or onFailure runs at
// most once per request, whoever holds the callback and however often they
// answer: the first answer wins, later ones are dropped. Shared, because the
// request travels from the bridge through a posted event to the dispatcher.
#include <QString>

#include <atomic>
#include <memory>

class QueryCallback {
public:
    virtual ~QueryCallback() = default;

    // Both may be called from any thread; the answer reaches the page through
    // the Qt main thread.
    void Success(const QString& response) { answer(true, 0, response); }
    void Failure(int errorCode, const QString& errorMessage) { answer(false, errorCode, errorMessage); }

    // True once answered or cancelled (the page went away or gave up).
    bool isDone() const { return done_.load(); }
    // Nothing that comes later reaches the page.
    void cancel() { done_.store(true); }

protected:
    virtual void deliver(bool success, int errorCode, const QString& text) = 0;

private:
    void answer(bool success, int errorCode, const QString& text)
    {
        if (!done_.exchange(true))
            deliver(success, errorCode, text);
    }
    std::atomic<bool> done_{false};
};

using QueryCallbackRef = std::shared_ptr<QueryCallback>;
