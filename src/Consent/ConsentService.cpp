/*
 * Answers consent status queries and runs the consent views for one ask at a time. Enqueue appends
 * an ask, StartNext makes it the running Run and waits for the controller, and Begin snapshots the
 * statuses before any view opens. ShowNextView then goes through the matching views and applies
 * their answers together at the end, while a management ask opens its single view. Finish
 * completes the caller's task and starts the next ask. Callbacks compare their Run with running_,
 * so an answer that arrives after a stop is ignored.
 */
#include "Consent/ConsentService.h"

#include <algorithm>

#include "Consent/IConsentView.h"
#include "Core/ReflectionUtility.h"
#include "Logger/Log.h"

namespace Orvane {
namespace {

constexpr const char* kName = "ConsentService";

std::string Describe(const std::vector<ConsentState>& states) {
    std::string text;
    for (const ConsentState& state : states) {
        if (!text.empty()) text += ", ";
        text += ConsentTypeName(state.consentType) + ": " + ConsentStatusName(state.consentStatus);
    }
    return text.empty() ? "no states" : text;
}

// Gives the position of the first priority type found in the mask, so a mask with the second and
// fourth types gives 1. A mask with none of them gives the list's length and sorts last.
size_t PriorityIndex(ConsentType mask) {
    size_t index = 0;
    for (ConsentType type : ConsentService::ConsentPriority) {
        if (Contains(mask, type)) return index;
        ++index;
    }
    return index;
}

// One common bit is enough: 3 and 6 share 2.
bool Shares(ConsentType a, ConsentType b) {
    return (a & b) != ConsentType::None;
}

}  // namespace

// The state of one ask while it runs. Callbacks hold it by shared pointer, and that pointer's
// identity tells whether the ask is still the current one.
struct ConsentService::Run {
    Ask ask;
    uint64_t generation;
    std::vector<ConsentState> snapshot;   // every single type before the views
    std::vector<ConsentState> collected;  // what the views answered
    size_t nextView = 0;
};

ConsentService::ConsentService()
    : ConsentService([](const std::string& typeName) {
          return std::make_unique<ConsentStatusController>(typeName);
      }) {}

// Only keeps the factory; the controller is made in OnInitialize, when the configuration has
// supplied the store's type name.
ConsentService::ConsentService(ControllerFactory makeController)
    : makeController_(std::move(makeController)) {}

ff::Connection ConsentService::SubscribeConsentStatusChanged(StatusChangedListener listener) {
    return changed_.Subscribe(std::move(listener));
}

// ---------------------------------------------------------------------------------------
// Start and stop
// ---------------------------------------------------------------------------------------

void ConsentService::OnInitialize() {
    configNode_ = ConsentConfigNode::Load();
    // Returning here makes no controller. While controller_ is null, statuses read Unknown and
    // asks are refused with an error result.
    if (!configNode_) {
        Log::ErrorFormat("'{0}' is not set up. This is required for {1} to work.",
                         "ConsentConfigNode", kName);
        return;
    }
    controller_ = makeController_(configNode_->consentStatusDataTypeName);
    // The lambda captures a copy of changed_ instead of this, so forwarding a change does not go
    // through a pointer to the service.
    auto changed = changed_;
    controllerChanged_ = controller_->ConsentStatusChanged().Subscribe(
        [changed](ConsentType type, ConsentStatus status) { changed.Invoke(type, status); });
    // Must come before AutomaticMask, which cuts its result down to the supported_ mask built
    // here.
    BuildViewList();
    if (AutomaticMask() != ConsentType::None) {
        Log::InfoFormat("{0} {1}", kName, "AskForConsentAutomatically");
        (void)Enqueue(AskKind::Automatic, AutomaticMask());
    }
}

void ConsentService::OnDeinitialize() {
    ++generation_;
    controllerChanged_.Disconnect();
    views_.clear();
    managementView_.reset();
    supported_ = ConsentType::None;
    // The asks are moved out and the members cleared before any task completes. A caller that asks
    // again from its continuation then finds no supported type and no management view, and is
    // refused instead of joining a stopped queue.
    std::deque<Ask> waiting = std::move(queue_);
    queue_.clear();
    auto running = std::move(running_);
    running_.reset();
    ConsentViewResult stopped(std::string("Consent service stopped."));
    // A view that is still open is not closed here; its later answer fails the running_ comparison
    // and is dropped.
    if (running) running->ask.done.SetResult(stopped);
    for (Ask& ask : waiting) ask.done.SetResult(stopped);
}

// One info per view type: a former name and the current one are the same view, which must
// not be shown twice for one ask.
ConsentService::ConsentViewInfo* ConsentService::FindOrAddView(const std::string& typeName) {
    std::string resolved = ReflectionUtility::ResolveTypeName(typeName);
    for (ConsentViewInfo& info : views_)
        if (info.viewTypeName == typeName ||
            (!resolved.empty() &&
             ReflectionUtility::ResolveTypeName(info.viewTypeName) == resolved))
            return &info;
    if (resolved.empty()) {
        Log::ErrorFormat("{0} consent view type '{1}' not found. Check '{2}'.", kName, typeName,
                         ConsentConfigNode::DefaultNodeName);
        return nullptr;
    }
    views_.push_back({typeName, ConsentType::None});
    // Points into views_, so use it before the next push_back, which may move the elements.
    return &views_.back();
}

void ConsentService::BuildViewList() {
    views_.clear();
    supported_ = ConsentType::None;
    for (const auto& entry : configNode_->consentTypeViewConfigurations) {
        if (entry.consentViewTypeName.empty()) continue;
        ConsentViewInfo* info = FindOrAddView(entry.consentViewTypeName);
        if (!info) continue;
        // Entries naming the same view are merged: masks 1 and 4 give one view with mask 5, shown
        // once per ask.
        info->mask = info->mask | entry.consentType;
        supported_ = supported_ | entry.consentType;
    }
    // The sort is stable, so views of equal priority keep the order of the configuration.
    std::stable_sort(views_.begin(), views_.end(), [](const auto& a, const auto& b) {
        return PriorityIndex(a.mask) < PriorityIndex(b.mask);
    });
    const std::string& management = configNode_->consentManagementViewTypeName;
    if (!management.empty()) {
        // Only the plain name is compared. A former name of a listed view misses here and is
        // accepted by the registry check below.
        auto same = std::find_if(views_.begin(), views_.end(),
                                 [&](const auto& info) { return info.viewTypeName == management; });
        if (same != views_.end())
            managementView_ = *same;
        else if (!ReflectionUtility::ResolveTypeName(management).empty())
            managementView_ = ConsentViewInfo{management, ConsentType::None};
        else
            Log::ErrorFormat("{0} consent view type '{1}' not found. Check '{2}'.", kName,
                             management, ConsentConfigNode::DefaultNodeName);
    }
}

ConsentType ConsentService::AutomaticMask() const {
    ConsentType mask = ConsentType::None;
    for (const auto& entry : configNode_->consentTypeViewConfigurations)
        if (entry.askForConsentAutomatically && !entry.consentViewTypeName.empty())
            mask = mask | entry.consentType;
    // Drops types whose view could not be found, since no view would be there to ask for them.
    return mask & supported_;
}

// ---------------------------------------------------------------------------------------
// Statuses
// ---------------------------------------------------------------------------------------

ConsentStatus ConsentService::GetConsentStatus(ConsentType consentType) {
    if (!IsSingleConsentType(consentType)) {
        Log::WarningFormat(
            "{0} {1} invalid '{2}'. {1} method does not support '{2}' parameter in form of "
            "bitmask.",
            kName, "GetConsentStatus", ConsentTypeName(consentType));
        return ConsentStatus::Unknown;
    }
    return controller_ ? controller_->GetConsentStatus(consentType) : ConsentStatus::Unknown;
}

void ConsentService::SetConsentStatus(ConsentType consentType, ConsentStatus consentStatus) {
    if (!controller_) return;
    // A mask is split into single types, so 3 sets the statuses of 1 and 2 separately.
    for (ConsentType single : SingleConsentTypes)
        if (Contains(consentType, single)) controller_->SetConsentStatus(single, consentStatus);
}

std::vector<ConsentState> ConsentService::Snapshot(ConsentType mask) {
    std::vector<ConsentState> states;
    for (ConsentType single : SingleConsentTypes)
        if (Contains(mask, single))
            states.push_back({single, controller_ ? controller_->GetConsentStatus(single)
                                                  : ConsentStatus::Unknown});
    return states;
}

// Writes only the answers that differ from the snapshot taken before the views opened. A type
// absent from the snapshot counts as Unknown, and an entry that combines several types is skipped.
std::vector<ConsentState> ConsentService::ApplyStates(const std::vector<ConsentState>& states,
                                                      const std::vector<ConsentState>& snapshot) {
    bool changedAny = false;
    for (const ConsentState& state : states) {
        if (!IsSingleConsentType(state.consentType)) continue;
        auto before = std::find_if(snapshot.begin(), snapshot.end(), [&](const ConsentState& s) {
            return s.consentType == state.consentType;
        });
        ConsentStatus old =
            before != snapshot.end() ? before->consentStatus : ConsentStatus::Unknown;
        if (old == state.consentStatus) continue;
        Log::InfoFormat("{0} {1} consent type '{2}' status changed from '{3}' to '{4}'.", kName,
                        "ApplyConsentStates", ConsentTypeName(state.consentType),
                        ConsentStatusName(old), ConsentStatusName(state.consentStatus));
        controller_->SetConsentStatus(state.consentType, state.consentStatus);
        changed_.Invoke(state.consentType, state.consentStatus);
        changedAny = true;
    }
    // One save covers the whole batch. It is not waited for, so the ask can complete before the
    // save does, and a failure shows only in the log.
    if (changedAny)
        controller_->SaveConsentStatuses().Then([](const bool& saved) {
            if (!saved) Log::ErrorFormat("{0} could not save the consent statuses.", kName);
        });
    return states;
}

// ---------------------------------------------------------------------------------------
// Asking, one ask at a time
// ---------------------------------------------------------------------------------------

ff::Task<ConsentViewResult> ConsentService::AskForConsentAsync(ConsentType consentType) {
    if (!controller_)
        return ff::Task<ConsentViewResult>::FromResult(
            ConsentViewResult(std::string("Consent service is not initialized.")));
    // Every requested type needs a view: with 5 supported, asking for 7 leaves 5 and is refused,
    // while 4 passes. None has its own test because it would pass the mask comparison.
    if ((consentType & supported_) != consentType || consentType == ConsentType::None) {
        Log::ErrorFormat(
            "{0} {1} unable to ask for consent of type '{2}'. Supported consent types are '{3}'. "
            "Configure consent views for missing types in '{4}'.",
            kName, "AskForConsentAsync", ConsentTypeName(consentType), ConsentTypeName(supported_),
            ConsentConfigNode::DefaultNodeName);
        return ff::Task<ConsentViewResult>::FromResult(
            ConsentViewResult(std::string("Unable to ask for consent. Unsupported consent type.")));
    }
    return Enqueue(AskKind::Requested, consentType);
}

ff::Task<ConsentViewResult> ConsentService::OpenConsentManagementAsync() {
    if (!managementView_)
        return ff::Task<ConsentViewResult>::FromResult(
            ConsentViewResult(std::string("Configuration consent view is not configured.")));
    // Management goes through the same queue, so it does not open over a consent view that is
    // still waiting for its answer.
    return Enqueue(AskKind::Management, ConsentType::All);
}

ff::Task<ConsentViewResult> ConsentService::Enqueue(AskKind kind, ConsentType mask) {
    queue_.push_back({kind, mask, {}});
    // Take the task before StartNext, which may move this ask out of the queue.
    ff::Task<ConsentViewResult> task = queue_.back().done.GetTask();
    if (!running_) StartNext();
    return task;
}

void ConsentService::StartNext() {
    if (running_ || queue_.empty()) return;
    auto run = std::make_shared<Run>(Run{std::move(queue_.front()), generation_, {}, {}, 0});
    queue_.pop_front();
    // Set before the wait begins, so asks that arrive during it are queued and do not start a
    // second run.
    running_ = run;
    std::weak_ptr<ConsentService> weak = weak_from_this();
    // The result of the wait is ignored: a store that failed to initialize does not stop the ask.
    controller_->WaitForInitialization().Then([weak, run](const bool&) {
        auto self = weak.lock();
        if (!self || self->running_ != run) return;
        self->Begin(run);
    });
}

void ConsentService::Begin(const std::shared_ptr<Run>& run) {
    run->snapshot = Snapshot(ConsentType::All);
    if (run->ask.kind == AskKind::Management) return ShowManagementView(run);
    if (run->ask.kind == AskKind::Automatic) {
        // An automatic ask narrows to the types still Unknown. With mask 7 and type 1 already
        // Granted, 6 remains; with nothing left, it finishes with the current statuses and shows
        // no view. A requested ask skips this step and asks again even for known types.
        ConsentType unknown = ConsentType::None;
        for (const ConsentState& state : run->snapshot)
            if (Contains(run->ask.mask, state.consentType) &&
                state.consentStatus == ConsentStatus::Unknown)
                unknown = unknown | state.consentType;
        if (unknown == ConsentType::None)
            return Finish(run, ConsentViewResult(Snapshot(run->ask.mask)));
        run->ask.mask = unknown;
    }
    ShowNextView(run);
}

// Called again after each successful answer; run->nextView remembers the position, and views
// sharing no type with the ask are passed over.
void ConsentService::ShowNextView(const std::shared_ptr<Run>& run) {
    while (run->nextView < views_.size() && !Shares(views_[run->nextView].mask, run->ask.mask))
        ++run->nextView;
    if (run->nextView >= views_.size()) {
        // Answers are applied only here, after the last matching view, so an ask that fails midway
        // changes no status.
        ApplyStates(run->collected, run->snapshot);
        return Finish(run, ConsentViewResult(run->collected));
    }
    // A copy, because the callback uses it later and OnDeinitialize may have cleared views_ by
    // then. The index moves on now, so the next call does not show this view again.
    const ConsentViewInfo info = views_[run->nextView++];
    std::string request = ConsentTypeName(run->ask.mask);
    Log::InfoFormat("{0} {1} for type {2} using view {3}.", kName, "AskForConsentAsync", request,
                    info.viewTypeName);
    auto view = ReflectionUtility::CreateInstance<IConsentView>(info.viewTypeName);
    // The view must support its whole configured mask, not just the part asked for: configured
    // with 3 but supporting 1, it fails even for an ask of type 1.
    if (!view || (view->SupportedConsentTypes() & info.mask) != info.mask) {
        Log::ErrorFormat(
            "{0} {1} '{2}' does not support consent types '{3}'. Asking for consent type '{4}' "
            "failed. Fix configuration in '{5}'.",
            kName, "AskForConsentAsync", info.viewTypeName, ConsentTypeName(info.mask), request,
            ConsentConfigNode::DefaultNodeName);
        return Finish(run, ConsentViewResult(
                               std::string("Configuration error. Invalid consent type for view.")));
    }
    std::weak_ptr<ConsentService> weak = weak_from_this();
    // The view receives the current status of each type in its configured mask, which may be more
    // than was asked for. Capturing view in the callback keeps it alive until it answers.
    view->Show(Snapshot(info.mask))
        .Then([weak, run, view, info, request](const ConsentViewResult& result) {
            auto self = weak.lock();
            if (!self || self->running_ != run) return;
            // An error ends the whole ask: later views are not shown, and answers already
            // collected are discarded.
            if (result.Error()) {
                Log::InfoFormat("{0} {1} for type {2} using view {3} failed: {4}", kName,
                                "AskForConsentAsync", request, info.viewTypeName, *result.Error());
                return self->Finish(run, result);
            }
            // An answer with neither an error nor states counts as an empty list, and the ask goes
            // on to the next view.
            const auto& states =
                result.ConsentsStates() ? *result.ConsentsStates() : std::vector<ConsentState>{};
            Log::InfoFormat("{0} {1} for type {2} using view {3} answered {4}.", kName,
                            "AskForConsentAsync", request, info.viewTypeName, Describe(states));
            run->collected.insert(run->collected.end(), states.begin(), states.end());
            self->ShowNextView(run);
        });
}

void ConsentService::ShowManagementView(const std::shared_ptr<Run>& run) {
    // managementView_ is set here: the ask was queued only with it present, and OnDeinitialize
    // clears it together with running_, so a stopped run does not get this far.
    auto view = ReflectionUtility::CreateInstance<IConsentView>(managementView_->viewTypeName);
    if (!view)
        return Finish(
            run, ConsentViewResult(std::string("Configuration consent view is not configured.")));
    std::weak_ptr<ConsentService> weak = weak_from_this();
    view->Show(Snapshot(ConsentType::All)).Then([weak, run, view](const ConsentViewResult& result) {
        auto self = weak.lock();
        if (!self || self->running_ != run) return;
        // Applied before Finish, so the statuses are already updated when the caller's task
        // completes.
        if (!result.Error() && result.ConsentsStates())
            self->ApplyStates(*result.ConsentsStates(), run->snapshot);
        self->Finish(run, result);
    });
}

void ConsentService::Finish(const std::shared_ptr<Run>& run, ConsentViewResult result) {
    if (running_ != run) return;
    // Cleared before the result is delivered, so a continuation that asks again can start the next
    // queued ask at once; the StartNext below then sees a running ask and returns. Pass a pointer
    // of your own, not running_ itself, since this reset would empty it.
    running_.reset();
    run->ask.done.SetResult(std::move(result));
    StartNext();
}

}  // namespace Orvane
