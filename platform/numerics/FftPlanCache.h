// FftPlanCache: the Fourier plans of the lengths transformed most recently,
// so that transforming a length again makes no plan. A plan of a large
// length holds tens of megabytes, so the cache is bounded both in the number
// of plans and in their bytes; the least recently used plan goes first. The
// plan just asked for is always kept, even alone over the byte budget, since
// its caller is about to use it. One workspace serves every transform made
// through the cache (one at a time); it is released with the plans when the
// cache evicts, so scratch for a length no longer cached does not stay.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/numerics/FftPlan.h"

class FftPlanCache {
public:
    static constexpr std::size_t kDefaultPlans = 4;
    static constexpr std::size_t kDefaultBytes = std::size_t(256) << 20;

    explicit FftPlanCache(std::size_t maxPlans = kDefaultPlans, std::size_t maxBytes = kDefaultBytes);
    FftPlanCache(const FftPlanCache&) = delete;
    FftPlanCache& operator=(const FftPlanCache&) = delete;

    // The plan of length n, made (and kept) when it is not cached. Making one
    // may throw std::bad_alloc; the cache then holds no new plan and may have
    // evicted one to make room, but stays consistent.
    std::shared_ptr<const FftPlan> plan(KitIndex n);
    // Transforms n elements at data in place through the plan of length n.
    void transform(DComplex* data, KitIndex n, bool inverse);

    bool holds(KitIndex n) const;
    std::size_t size() const { return entries_.size(); }
    std::size_t bytes() const { return bytes_; }
    // How many plans the cache has made since it was created.
    long plansMade() const { return plansMade_; }
    void clear();

private:
    std::vector<std::shared_ptr<const FftPlan>> entries_;  // most recently used first
    std::size_t maxPlans_;
    std::size_t maxBytes_;
    std::size_t bytes_ = 0;
    long plansMade_ = 0;
    FftPlan::Workspace workspace_;
};
