/*
 * Keeps plans in a vector, most recently used first. A hit rotates its entry to the front; a miss
 * evicts the back entry when the count is full, builds the plan, puts it in front, then evicts
 * from the back while over the byte budget, sparing the new plan.
 */
#include "platform/numerics/FftPlanCache.h"

#include <algorithm>

FftPlanCache::FftPlanCache(std::size_t maxPlans, std::size_t maxBytes)
    : maxPlans_(std::max<std::size_t>(maxPlans, 1)), maxBytes_(maxBytes) {}

std::shared_ptr<const FftPlan> FftPlanCache::plan(KitIndex n) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [n](const auto& p) { return p->length() == n; });
    if (it != entries_.end()) {
        // Moves the hit to the front, keeping the others' order: hitting C in [A, B, C] gives [C,
        // A, B].
        std::rotate(entries_.begin(), it, it + 1);
        return entries_.front();
    }
    // Room first: the old plans go before the new one is made, so the two
    // never need memory at once.
    const bool evicting = !entries_.empty() && entries_.size() + 1 > maxPlans_;
    if (evicting) {
        bytes_ -= entries_.back()->bytes();
        entries_.pop_back();
    }
    auto made = std::make_shared<const FftPlan>(n);
    ++plansMade_;
    entries_.insert(entries_.begin(), made);
    bytes_ += made->bytes();
    bool evicted = evicting;
    // The size test keeps the new front plan even when it alone exceeds maxBytes_.
    while (entries_.size() > 1 && bytes_ > maxBytes_) {
        bytes_ -= entries_.back()->bytes();
        entries_.pop_back();
        evicted = true;
    }
    // Any eviction resets the shared workspace, freeing its scratch buffers.
    if (evicted) workspace_ = FftPlan::Workspace();
    return made;
}

void FftPlanCache::transform(DComplex* data, KitIndex n, bool inverse) {
    // Lengths below 1 are ignored and make no plan.
    if (n < 1) return;
    plan(n)->execute(data, data, inverse, workspace_);
}

bool FftPlanCache::holds(KitIndex n) const {
    return std::any_of(entries_.begin(), entries_.end(), [n](const auto& p) { return p->length() == n; });
}

void FftPlanCache::clear() {
    entries_.clear();
    bytes_ = 0;
    workspace_ = FftPlan::Workspace();
}
