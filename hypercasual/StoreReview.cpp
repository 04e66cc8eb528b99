/*
 * Runs the review flow as a coroutine that polls each of its two requests until done. The public
 * forms share one implementation, and since a failure is logged rather than thrown, the completion
 * callback runs after a failed flow too.
 */
#include "hypercasual/StoreReview.h"

#include "sdk/review/ReviewSdk.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Waits.h"

namespace Brindle::HyperCasual {

using Sdk::Review::ReviewErrorCode;

Engine::Task StoreReview::CoRequestReview() { return CoRequestReviewImpl(); }

Engine::Task StoreReview::CoRequestReview(std::function<void()> onComplete) {
    co_await CoRequestReviewImpl();
    if (onComplete) onComplete();
}

void StoreReview::RequestReview(Engine::Component& runner, std::function<void()> onComplete) {
    // The callback is moved into the task's own parameter, so it outlives this call.
    runner.StartTask(CoRequestReview(std::move(onComplete)));
}

Engine::Task StoreReview::CoRequestReviewImpl() {
    Sdk::Review::ReviewSdk& manager = Sdk::Review::ReviewSdk::Current();
    auto request = manager.RequestReviewFlow();
    // Capturing by reference works because the locals live in the coroutine frame while it is
    // suspended.
    co_await Engine::WaitUntil([&] { return request->IsDone(); });
    Engine::Log::Info("CoAndroidReview: RequestReviewFlow()");
    if (request->Error() != ReviewErrorCode::NoError) {
        Engine::Log::Error(std::string("RequestReviewFlow Error: ") + Sdk::Review::ToString(request->Error()));
        // Without a successful request there is no result to launch with.
        co_return;
    }
    auto launch = manager.LaunchReviewFlow(request->GetResult());
    Engine::Log::Info("CoAndroidReview: LauncheReviewFlow()");
    co_await Engine::WaitUntil([&] { return launch->IsDone(); });
    if (launch->Error() != ReviewErrorCode::NoError)
        Engine::Log::Error(std::string("LaunchReviewFlow Error: ") + Sdk::Review::ToString(launch->Error()));
    Engine::Log::Info(std::string("CoAndroidReview end : ") + Sdk::Review::ToString(launch->Error()));
}

}  // namespace Brindle::HyperCasual
