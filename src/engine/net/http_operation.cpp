/*
 * Ties one HTTP request to an object that can be polled for its answer. The callback and the
 * operation share the Outcome, so it lives as long as either does; the destructor cancels only an
 * unanswered request.
 */
#include "engine/net/http_operation.h"

#include "engine/net/http.h"

namespace engine {

struct HttpOperation::Outcome {
    bool done = false;
    HttpResponse response;
};

HttpOperation::HttpOperation(HttpRequest request) : outcome_(std::make_shared<Outcome>()) {
    id_ = Http::Send(std::move(request), [outcome = outcome_](const HttpResponse& response) {
        outcome->response = response;
        outcome->done = true;
    });
}

HttpOperation::~HttpOperation() {
    if (!outcome_->done) Http::Cancel(id_);
}

bool HttpOperation::ready() const {
    return outcome_->done;
}

HttpResponse HttpOperation::result() const {
    return outcome_->response;
}

}  // namespace engine
