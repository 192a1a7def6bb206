/*
 * Runs complex Fourier transforms through a shared, immutable FftPlan. Each transform first calls
 * setOrder with its length, then runs the plan with this server's own workspace: out of place for
 * the vector forms, in place for transform.
 */
#include "platform/numerics/DComplexFFTServer.h"

DComplexFFTServer::DComplexFFTServer() = default;

DComplexFFTServer::DComplexFFTServer(KitIndex n) { setOrder(n); }

void DComplexFFTServer::setOrder(KitIndex n) {
    if (n < 1) return;
    // A plan of another length is replaced, never altered, so copies still sharing the old plan
    // keep it intact.
    if (!plan_ || plan_->length() != n) plan_ = std::make_shared<const FftPlan>(n);
}

KitIndex DComplexFFTServer::order() const { return plan_ ? plan_->length() : 0; }

DComplexVec DComplexFFTServer::fourier(const DComplexVec& x) {
    DComplexVec y = DComplexVec::makeUninitialized(x.length());
    if (x.length() == 0) return y;
    setOrder(x.length());
    plan_->execute(x.data(), y.data(), false, workspace_);
    return y;
}

DComplexVec DComplexFFTServer::ifourier(const DComplexVec& x) {
    DComplexVec y = DComplexVec::makeUninitialized(x.length());
    if (x.length() == 0) return y;
    setOrder(x.length());
    plan_->execute(x.data(), y.data(), true, workspace_);
    return y;
}

void DComplexFFTServer::transform(DComplex* data, KitIndex n, bool inverse) {
    if (n < 1) return;
    setOrder(n);
    plan_->execute(data, data, inverse, workspace_);
}
