#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/hooks.h"

namespace game {

// A notification that any number of listeners subscribe to, as the shared modules announce their
// state (initialised, values loaded, values updated). Listeners run in the order they were added,
// each inside an exception boundary. One added while the notification is being raised waits for
// the next raise; one removed meanwhile is skipped. A listener that captures a component should
// hold it as an engine::Ref. Main thread only.
template <class... Args>
class Signal {
  public:
    using Listener = std::function<void(Args...)>;

    explicit Signal(std::string name) : name_(std::move(name)) {}
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    // Returns the id that removes it again (never 0).
    int Add(Listener listener) {
        listeners_.push_back({nextId_, std::move(listener)});
        return nextId_++;
    }
    void Remove(int id) {
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    }
    void Clear() { listeners_.clear(); }
    bool empty() const { return listeners_.empty(); }
    size_t size() const { return listeners_.size(); }

    void Raise(Args... args) {
        std::vector<int> ids;
        ids.reserve(listeners_.size());
        for (const Entry& e : listeners_)
            ids.push_back(e.id);
        for (int id : ids) {
            auto it = std::find_if(listeners_.begin(), listeners_.end(),
                                   [id](const Entry& e) { return e.id == id; });
            if (it == listeners_.end()) continue;
            // A copy: the listener may remove itself while it runs.
            Listener fn = it->fn;
            engine::Guarded(name_.c_str(), [&] { fn(args...); });
        }
    }

  private:
    struct Entry {
        int id;
        Listener fn;
    };
    std::string name_;
    std::vector<Entry> listeners_;
    int nextId_ = 1;
};

}  // namespace game
