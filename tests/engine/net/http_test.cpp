/*
 * Sends requests through Http to a server on this machine and checks what the callbacks receive.
 * An answer or a refusal is put in the main-thread queue and delivered only when the test pumps
 * it, so a test decides when callbacks run and can cancel in between. Silent servers stand for
 * peers that never reply, and a tap can take a request over from the transport. The in-flight
 * count and the queue length are checked to show that nothing is left behind.
 */
#include "engine/net/http.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "engine/main_thread.h"
#include "engine/net/curl_http_backend.h"
#include "engine/net/http_operation.h"
#include "engine/routine.h"
#include "support/fresh_run.h"
#include "support/local_http_server.h"
#include "support/main_thread_pump.h"
#include "support/silent_server.h"

namespace {

using engine::Http;
using engine::HttpRequest;
using engine::HttpResponse;

HttpRequest Get(std::string url) {
    HttpRequest r;
    r.url = std::move(url);
    return r;
}

// Starts a server with a few routes for each test and gives the tests Fetch, which makes one
// request look synchronous.
class HttpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        server_.server().Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello world", "text/plain");
        });
        // Puts a header and the body into one answer, so a single comparison shows that both
        // arrived.
        server_.server().Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("X-Tag") + ":" + req.body, "text/plain");
        });
        // The size is known up front here and sent as Content-Length, unlike in the next route.
        server_.server().Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(5000, 'x'), "text/plain");
        });
        // No Content-Length: the limit can only be found while the body arrives.
        server_.server().Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
                std::string chunk(500, 'y');
                // Ten chunks of 500 bytes: the same 5000 as /big, so both can be tested against
                // one limit.
                for (int i = 0; i < 10; ++i)
                    sink.write(chunk.data(), chunk.size());
                sink.done();
                return true;
            });
        });
        server_.server().Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        // Started once all the routes are in place.
        server_.Start();
    }
    // Http is used through static calls, so a backend or request left by one test would reach the
    // next. TearDown runs before the fixture's members are destroyed, so the server still exists
    // during the shutdown.
    void TearDown() override { Http::Shutdown(); }

    // Sends and waits for the callback, checking that it runs on this (the main) thread.
    HttpResponse Fetch(HttpRequest request) {
        std::optional<HttpResponse> result;
        const auto mainThread = std::this_thread::get_id();
        Http::Send(std::move(request), [&](const HttpResponse& r) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            result = r;
        });
        // Even a request refused at once has to wait for the pump; callers may rely on Send
        // returning before their callback runs.
        EXPECT_FALSE(result.has_value()) << "callback ran inside Send";
        EXPECT_TRUE(test::PumpUntil([&] { return result.has_value(); }));
        // If the wait ran out, a default response is returned, so the caller's checks fail instead
        // of an empty optional being read.
        return result.value_or(HttpResponse{});
    }

    // Members are destroyed in reverse order, so this one outlives the server.
    test::FreshRun run_{{}};
    test::LocalHttpServer server_;
};

TEST_F(HttpTest, GetAndPostDeliverStatusAndBody) {
    HttpResponse get = Fetch(Get(server_.Url("/hello")));
    EXPECT_TRUE(get.ok()) << get.error;
    EXPECT_EQ(get.status, 200);
    EXPECT_EQ(get.body, "hello world");

    HttpRequest request = Get(server_.Url("/echo"));
    request.method = HttpRequest::Method::Post;
    request.headers = {{"X-Tag", "t1"}};
    request.body = "payload";
    HttpResponse post = Fetch(request);
    EXPECT_TRUE(post.ok()) << post.error;
    EXPECT_EQ(post.body, "t1:payload");
    // A request leaves the count once its callback has been delivered.
    EXPECT_EQ(Http::InFlight(), 0u);
}

TEST_F(HttpTest, NotFoundIsAnError) {
    HttpResponse r = Fetch(Get(server_.Url("/missing")));
    // The exchange itself worked, but a 404 still counts as failed; the status is kept so that
    // callers can tell it from a transport error, which reports 0.
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.error, "HTTP 404");
}

TEST_F(HttpTest, BodyPastTheLimitFails) {
    // The first path announces its length and the second does not; both must end with the same
    // message and without a partial body.
    for (const char* path : {"/big", "/big-chunked"}) {
        SCOPED_TRACE(path);
        HttpRequest request = Get(server_.Url(path));
        request.maxBodyBytes = 1000;
        HttpResponse r = Fetch(request);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.error, "response body larger than 1000 bytes");
        EXPECT_TRUE(r.body.empty());
    }
    HttpRequest exactRequest = Get(server_.Url("/big"));
    // The limit is inclusive: 5000 bytes pass with a limit of 5000.
    exactRequest.maxBodyBytes = 5000;
    HttpResponse exact = Fetch(exactRequest);
    EXPECT_TRUE(exact.ok()) << exact.error;
    EXPECT_EQ(exact.body.size(), 5000u);
}

TEST_F(HttpTest, ServerThatNeverAnswersTimesOut) {
    test::SilentServer silent;
    HttpRequest request = Get(silent.Url("/"));
    request.totalTimeoutSeconds = 0.3;
    HttpResponse r = Fetch(request);
    EXPECT_FALSE(r.ok());
    // No status line ever came, so the status stays 0 and only the error text tells what happened.
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.error.find("timed out"), std::string::npos) << r.error;
}

TEST_F(HttpTest, OnlyHttpAndHttpsAreAccepted) {
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://x", "/etc/passwd",
                            "http://", "", "javascript:alert(1)"}) {
        SCOPED_TRACE(url);
        // The check can be asked beforehand, and Send has to agree with it: the same URL is
        // refused through the callback.
        EXPECT_FALSE(Http::IsSupportedUrl(url));
        HttpResponse r = Fetch(Get(url));
        EXPECT_FALSE(r.ok());
        EXPECT_NE(r.error.find("unsupported URL"), std::string::npos) << r.error;
    }
    // Schemes are compared without regard to case.
    EXPECT_TRUE(Http::IsSupportedUrl("HTTPS://example.org/"));
    // A redirect cannot lead elsewhere either.
    HttpResponse redirected = Fetch(Get(server_.Url("/to-file")));
    // Only the failure and the empty body are checked, as the wording for a refused redirect is
    // not fixed here.
    EXPECT_FALSE(redirected.ok());
    EXPECT_TRUE(redirected.body.empty());
}

TEST_F(HttpTest, CancelledRequestNeverCallsBack) {
    // Cancelled while the transfer runs: the timeout it would have hit passes in silence.
    test::SilentServer silent;
    // Shared by both halves of the test; neither request may ever set it.
    bool called = false;
    HttpRequest hungRequest = Get(silent.Url("/"));
    hungRequest.totalTimeoutSeconds = 0.2;
    uint64_t hung = Http::Send(hungRequest, [&](const HttpResponse&) { called = true; });
    Http::Cancel(hung);
    // Cancelling takes effect at once, without waiting for the transfer to notice.
    EXPECT_EQ(Http::InFlight(), 0u);
    // Half a second is well past the 0.2 second timeout, so a late timeout report would have been
    // delivered by then.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    test::PumpUntil([&] { return std::chrono::steady_clock::now() > until; });
    EXPECT_FALSE(called);

    // Cancelled after the answer reached the main-thread queue but before it was delivered.
    uint64_t done =
        Http::Send(Get(server_.Url("/hello")), [&](const HttpResponse&) { called = true; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Waits without pumping, because pumping would deliver the answer. Once Pending is 1 the
    // answer sits in the queue, which is the moment the test wants to cancel at.
    while (engine::MainThread::Pending() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(engine::MainThread::Pending(), 1u);
    Http::Cancel(done);
    test::PumpFor(0.1);
    EXPECT_FALSE(called);
    // The queued entry is gone although its callback was never called.
    EXPECT_EQ(engine::MainThread::Pending(), 0u);
}

TEST_F(HttpTest, RequestsPastTheQueueBoundFailAtOnceAndTheRestComplete) {
    // Two transfers at a time, ten in all: the rest of the first ten wait their turn.
    Http::SetBackend(std::make_unique<engine::CurlHttpBackend>(2, 10));
    int succeeded = 0;
    int refused = 0;
    // Nothing is pumped between the sends, so no callback runs until all twelve have been made;
    // the last two find the bound of ten reached.
    for (int i = 0; i < 12; ++i) {
        Http::Send(Get(server_.Url("/hello")), [&](const HttpResponse& r) {
            if (r.ok()) ++succeeded;
            if (r.error == "too many HTTP requests in flight") ++refused;
        });
    }
    // Refused requests call back as well, so the two counters together must reach twelve.
    EXPECT_TRUE(test::PumpUntil([&] { return succeeded + refused == 12; }));
    EXPECT_EQ(succeeded, 10);
    EXPECT_EQ(refused, 2);
}

// A tap that answers the requests to /tapped itself and notes every completion it sees.
struct NotingTap final : engine::HttpTap {
    // Holds the id and text of each request taken over; the id is needed later to answer it
    // through Http::Complete.
    std::vector<std::pair<uint64_t, std::string>> intercepted;
    std::vector<std::string> delivered;
    // Returning true keeps the request from the transport, and it then stays pending until someone
    // completes it. Returning false lets it go its normal way.
    bool Intercept(uint64_t id, std::string_view what) override {
        if (what.find("/tapped") == std::string_view::npos) return false;
        // The text is copied into a string, since a view may not outlive the call.
        intercepted.emplace_back(id, what);
        return true;
    }
    // Records only the text and the status, in order of delivery.
    void Delivered(std::string_view what, const HttpResponse& response) override {
        delivered.push_back(std::string(what) + " " + std::to_string(response.status));
    }
};

TEST_F(HttpTest, ATapSeesTheCompletionsAndAnswersWhatItInterceptsWithoutTheTransport) {
    NotingTap tap;
    Http::SetTap(&tap);
    // The server has no /tapped: only the tap's answer can give 200 and that body.
    std::optional<HttpResponse> tapped, plain, refused;
    const uint64_t id =
        Http::Send(Get(server_.Url("/tapped")), [&](const HttpResponse& r) { tapped = r; });
    Http::Send(Get(server_.Url("/hello")), [&](const HttpResponse& r) { plain = r; });
    Http::Send(Get("file:///etc/hostname"), [&](const HttpResponse& r) { refused = r; });
    // The tap was asked inside Send, before any pumping. The refused file URL and /hello are not
    // in the list.
    ASSERT_EQ(tap.intercepted.size(), 1u);
    EXPECT_EQ(tap.intercepted[0], std::make_pair(id, "GET " + server_.Url("/tapped")));
    EXPECT_TRUE(test::PumpUntil([&] { return plain && refused; }));
    EXPECT_FALSE(tapped);  // waits for the tap however long the transport takes
    // The other two requests are finished, yet this one still counts as open under its id.
    EXPECT_TRUE(Http::Pending(id));

    HttpResponse answer;
    answer.status = 200;
    answer.body = "from the tap";
    // Completing only queues the answer; the callback runs from the pump like that of a real
    // transfer.
    Http::Complete(id, answer);
    EXPECT_FALSE(tapped) << "delivered inside Complete";
    EXPECT_TRUE(test::PumpUntil([&] { return tapped.has_value(); }, 0.02, 1));
    EXPECT_EQ(tapped->body, "from the tap");
    EXPECT_FALSE(Http::Pending(id));
    Http::Complete(id, answer);  // answered already: nothing more happens
    test::PumpFor(0.1);
    // The tap is a local object, so it is taken out before it goes out of scope.
    Http::SetTap(nullptr);

    // The refused URL is not a completion worth keeping: the same Send refuses it again.
    EXPECT_EQ(tap.delivered, (std::vector<std::string>{"GET " + server_.Url("/hello") + " 200",
                                                       "GET " + server_.Url("/tapped") + " 200"}));
}

static_assert(engine::PollAwaitable<engine::HttpOperation>, "a routine can co_await it");

TEST_F(HttpTest, OperationBecomesReadyAndCancelsWhenDroppedEarly) {
    // Constructing the operation sends the request, but it cannot be ready before the main thread
    // is pumped.
    engine::HttpOperation operation(Get(server_.Url("/hello")));
    EXPECT_FALSE(operation.ready());
    EXPECT_TRUE(test::PumpUntil([&] { return operation.ready(); }));
    EXPECT_EQ(operation.result().body, "hello world");

    test::SilentServer silent;
    {
        // The silent server keeps the request open, so it is still in flight when the scope ends.
        // The destructor has to cancel it, and the count drops without any pumping.
        engine::HttpOperation dropped(Get(silent.Url("/")));
        EXPECT_EQ(Http::InFlight(), 1u);
    }
    EXPECT_EQ(Http::InFlight(), 0u);
}

}  // namespace
