#pragma once

#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

namespace test {

// A real HTTP server on 127.0.0.1 and a port of the kernel's choosing, serving whatever handlers
// the test registers on `server()` before the first request.
class LocalHttpServer {
  public:
    LocalHttpServer() {
        // One request per connection: no idle keep-alive connection can hold up the stop.
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
    }
    ~LocalHttpServer() {
        if (!thread_.joinable()) return;
        // stop() before the accept loop runs would be lost and the join would hang.
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        server_.stop();
        thread_.join();
    }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    httplib::Server& server() { return server_; }
    // Starts serving; the socket already listens, so requests made before this wait in the queue.
    void Start() {
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace test
