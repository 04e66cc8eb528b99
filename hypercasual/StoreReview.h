#pragma once
// The store's in-app review flow: request a flow, launch it, log what went
// wrong. Whether the store actually shows a review is its own decision; the
// task always ends normally.

#include "engine/core/Task.h"

#include <functional>

namespace Engine {
class Component;
}

namespace Brindle::HyperCasual {

class StoreReview {
public:
    static Engine::Task CoRequestReview();
    // The same, then `onComplete` if given.
    static Engine::Task CoRequestReview(std::function<void()> onComplete);
    // Starts the second form as a frame task of `runner`.
    static void RequestReview(Engine::Component& runner, std::function<void()> onComplete);

private:
    static Engine::Task CoRequestReviewImpl();
};

}  // namespace Brindle::HyperCasual
