/*
 * Runs tweens and sequences from a pool of reusable records. Advance adds the frame time to each
 * top-level record and hands it to MoveTo, which either applies a value through the tween's setter
 * or plays a sequence's items, and those lead back to MoveTo for nested tweens. Callbacks may
 * create or kill tweens in the middle of this, so a killed record is only flagged, and FlushKilled
 * releases it once the _busy count is back at zero. Release raises the record's generation, which
 * makes old handles fail in Find.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Log.h"

namespace engine {

using detail::TweenRecord;
using detail::TweenValue;

namespace {

// Byte offset of the first `count` UTF-8 characters of text (so typing never splits one).
std::size_t CharOffset(std::string_view text, std::size_t count) {
    std::size_t i = 0;
    while (i < text.size() && count > 0) {
        ++i;
        // Bytes of the form 10xxxxxx continue a character, so they are passed together with its
        // first byte. For "é", two bytes long, a count of 1 gives offset 2.
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0u) == 0x80u) {
            ++i;
        }
        --count;
    }
    return i;
}

std::size_t CharCount(std::string_view text) {
    std::size_t n = 0;
    for (char c : text) {
        // Counting the bytes that do not continue a character gives 2 for the three bytes of "aé",
        // in step with CharOffset.
        n += (static_cast<unsigned char>(c) & 0xC0u) != 0x80u ? 1 : 0;
    }
    return n;
}

// Offset of a punch at progress p: keyframes that swing to `punch`, back past rest by
// elasticity, each swing smaller and longer than the one before, the last one to rest.
Vector3 PunchOffset(const TweenRecord& r, float p) {
    const float strength = r.punch.Length();
    // A zero punch would be a divisor in the keyframes below. From p = 1 on the offset is exactly
    // zero, so the tween ends on its start value without rounding error.
    if (strength <= 0.0f || p >= 1.0f) {
        return {};
    }
    // Vibrato counts swings per second: 10 over 0.5 s gives 5 swings. At least two are needed,
    // because the last keyframe is rest and one swing alone would never leave it.
    const int swings =
        std::max(2, static_cast<int>(static_cast<float>(r.vibrato) * r.durationSeconds));
    const float decay = strength / static_cast<float>(swings);
    const float elasticity = Clamp01(r.elasticity);
    // Gives the offset at the end of swing i, with rest before the first swing and after the last.
    // Five swings at elasticity 1 give 1, -0.8, 0.6, -0.4 and 0 times the punch; elasticity 0
    // turns the negative ones into rest.
    auto keyframe = [&](int i) -> Vector3 {
        if (i < 0 || i >= swings - 1) {
            return {};
        }
        const float s = strength - decay * static_cast<float>(i);
        if (i == 0) {
            return r.punch;
        }
        if (i % 2 != 0) {
            return -(r.punch * std::min(1.0f, s * elasticity / strength));
        }
        return r.punch * std::min(1.0f, s / strength);
    };
    // Swing i lasts in proportion to i + 1.
    const float total = static_cast<float>(swings * (swings + 1)) * 0.5f;
    float begin = 0.0f;
    for (int i = 0; i < swings; ++i) {
        // With 5 swings the total is 15, so the first swing takes 1/15 of the time and the last
        // 5/15.
        const float length = static_cast<float>(i + 1) / total;
        // The last swing is taken whatever the comparison says, since the summed lengths may round
        // to just below p.
        if (p < begin + length || i == swings - 1) {
            const float q = Evaluate(r.ease, (p - begin) / length);
            const Vector3 from = keyframe(i - 1);
            return from + (keyframe(i) - from) * q;
        }
        begin += length;
    }
    return {};
}

}  // namespace

TweenManager::TweenManager() {
    _records.reserve(kInitialRecords);
    _free.reserve(kInitialRecords);
    _roomy.reserve(kInitialRecords);
    _active.reserve(kInitialRecords);
    for (std::size_t i = 0; i < kInitialRecords; ++i) {
        _records.push_back(std::make_unique<TweenRecord>());
        _records.back()->items.reserve(kItemsReserved);
    }
    // Pushed in reverse, so index 0 lies at the back and is handed out first.
    for (std::size_t i = kInitialRecords; i-- > 0;) {
        _free.push_back(static_cast<std::uint32_t>(i));
    }
}

TweenManager::~TweenManager() = default;

TweenRecord* TweenManager::Find(std::uint32_t index, std::uint32_t generation) {
    if (index >= _records.size()) {
        return nullptr;
    }
    TweenRecord* r = _records[index].get();
    // The generation rejects handles to an earlier use of the same slot. A killed record may still
    // wait for FlushKilled, but to its handles it has already ended.
    if (r->generation != generation || r->kind == TweenRecord::Kind::Free || r->killed) {
        return nullptr;
    }
    return r;
}

const TweenRecord* TweenManager::Find(std::uint32_t index, std::uint32_t generation) const {
    return const_cast<TweenManager*>(this)->Find(index, generation);
}

std::uint32_t TweenManager::Allocate(TweenRecord::Kind kind) {
    if (_free.empty() && _roomy.empty()) {
        // The vector holds pointers, so growing it leaves references to existing records valid.
        // Advance and MoveSequence depend on this when a callback creates a tween.
        _records.push_back(std::make_unique<TweenRecord>());
        _free.push_back(static_cast<std::uint32_t>(_records.size() - 1));
    }
    // Records with room for many items wait for a sequence that needs it (MakeRoom).
    std::vector<std::uint32_t>& from = _free.empty() ? _roomy : _free;
    const std::uint32_t index = from.back();
    from.pop_back();
    TweenRecord& r = *_records[index];
    r.kind = kind;
    // A sequence's ease bends its whole timeline, on top of the eases of its children, so it
    // starts out linear.
    r.ease = kind == TweenRecord::Kind::Sequence ? Ease::Linear : Ease::OutQuad;
    _active.push_back(index);
    return index;
}

// Puts a record and, by recursion, its nested tweens back in the pool. Allocate sets only the kind
// and the ease, so every other field has to return to its default here; a new field needs a line
// too. Clearing the items keeps their memory, and its size decides which of the two free lists
// takes the record.
void TweenManager::Release(std::uint32_t index) {
    TweenRecord& r = *_records[index];
    for (TweenRecord::Item& item : r.items) {
        if (item.tween != TweenRecord::kNone) {
            Release(item.tween);
        }
    }
    r.items.clear();
    r.kind = TweenRecord::Kind::Free;
    // From here on Find rejects the handles given out for this use of the slot.
    ++r.generation;
    r.killed = false;
    r.paused = false;
    r.started = false;
    r.relative = false;
    r.completeFired = false;
    r.locked = false;
    r.atStart = true;
    r.components = 1;
    r.loops = 1;
    r.loopType = LoopType::Restart;
    r.ease = Ease::OutQuad;
    r.delaySeconds = 0.0f;
    r.durationSeconds = 0.0f;
    r.elapsedSeconds = 0.0f;
    r.lastSeconds = 0.0f;
    r.timelineSeconds = 0.0f;
    r.loopIndex = 0;
    r.parent = TweenRecord::kNone;
    r.start = {};
    r.end = {};
    r.punch = {};
    r.vibrato = 10;
    r.elasticity = 1.0f;
    r.jumpPower = 0.0f;
    r.jumps = 1;
    r.startText.clear();
    r.endText.clear();
    r.shownText.clear();
    r.get.Reset();
    r.set.Reset();
    r.getText.Reset();
    r.setText.Reset();
    r.onComplete.Reset();
    r.target = nullptr;
    r.targetObject = nullptr;
    r.link = nullptr;
    r.lastInsertSeconds = 0.0f;
    (r.items.capacity() > kItemsReserved ? _roomy : _free).push_back(index);
}

// The getter is only stored here. MoveTweener calls it once the delay has passed, so the tween
// starts from the value found at that moment, not at creation.
Tween TweenManager::Create(TweenRecord::Plugin plugin, int components,
                           InlineFunction<TweenValue()> get,
                           InlineFunction<void(const TweenValue&)> set, TweenValue end,
                           float durationSeconds) {
    const std::uint32_t index = Allocate(TweenRecord::Kind::Tweener);
    TweenRecord& r = *_records[index];
    r.plugin = plugin;
    r.components = components;
    r.get = std::move(get);
    r.set = std::move(set);
    r.end = end;
    r.durationSeconds = std::max(0.0f, durationSeconds);
    return Tween(this, index, r.generation);
}

Tween TweenManager::CreateText(InlineFunction<std::string_view()> get,
                               InlineFunction<void(std::string_view)> set, std::string_view end,
                               float durationSeconds) {
    const std::uint32_t index = Allocate(TweenRecord::Kind::Tweener);
    TweenRecord& r = *_records[index];
    r.plugin = TweenRecord::Plugin::Text;
    r.getText = std::move(get);
    r.setText = std::move(set);
    // The text is copied, so the caller's string need not outlive this call.
    r.endText.assign(end);
    r.durationSeconds = std::max(0.0f, durationSeconds);
    return Tween(this, index, r.generation);
}

Tween TweenManager::PunchRotation(InlineFunction<TweenValue()> getQuaternion,
                                  InlineFunction<void(const TweenValue&)> setQuaternion,
                                  Vector3 punchDegrees, float durationSeconds, int vibrato,
                                  float elasticity) {
    // The end value is left at its default because Apply reads only the start and the punch for
    // this plugin.
    Tween t = Create(TweenRecord::Plugin::PunchRotation, 4, std::move(getQuaternion),
                     std::move(setQuaternion), TweenValue{}, durationSeconds);
    SetPunch(t, punchDegrees, vibrato, elasticity);
    return t;
}

void TweenManager::SetPunch(Tween& t, Vector3 punch, int vibrato, float elasticity) {
    if (TweenRecord* r = t.Record()) {
        r->punch = punch;
        r->vibrato = vibrato;
        r->elasticity = elasticity;
    }
}

void TweenManager::SetJump(Tween& t, float jumpPower, int jumps) {
    if (TweenRecord* r = t.Record()) {
        r->jumpPower = jumpPower;
        // Apply multiplies the eased progress by this count, so 0 would leave no hop at all.
        r->jumps = std::max(1, jumps);
    }
}

// The two pointers serve different lookups: target is compared by Kill(target) and IsTweening,
// owner by HandleObjectDestroyed.
Tween& TweenManager::Bind(Tween& tween, const void* target, GameObject& owner) {
    if (TweenRecord* r = tween.Record()) {
        r->target = target;
        r->targetObject = &owner;
    }
    return tween;
}

Sequence TweenManager::NewSequence() {
    const std::uint32_t index = Allocate(TweenRecord::Kind::Sequence);
    return Sequence(this, index, _records[index]->generation);
}

// Makes room for one more item before an insert, if a pooled record can supply it; otherwise the
// insert grows the vector as usual. The swap below exchanges the item storage, so iterators taken
// earlier no longer belong to this sequence.
void TweenManager::MakeRoom(TweenRecord& sequence) {
    if (sequence.items.size() < sequence.items.capacity()) {
        return;
    }
    // A sequence that outgrows its items takes the room of a free record that grew before (a
    // reward's burst of gems joined again at each showing), rather than growing its own.
    std::size_t most = _roomy.size();
    for (std::size_t i = 0; i < _roomy.size(); ++i) {
        const std::size_t room = _records[_roomy[i]]->items.capacity();
        // Only a record that can hold the present items plus one more will do, and the roomiest of
        // those wins.
        if (room > sequence.items.size() &&
            (most == _roomy.size() || room > _records[_roomy[most]]->items.capacity())) {
            most = i;
        }
    }
    if (most == _roomy.size()) {
        return;
    }
    TweenRecord& donor = *_records[_roomy[most]];
    // The items move into the donor's larger storage first, then the vectors trade places, so the
    // sequence gets the room and the donor is left empty with the small storage.
    for (TweenRecord::Item& item : sequence.items) {
        donor.items.push_back(std::move(item));
    }
    sequence.items.clear();
    std::swap(sequence.items, donor.items);
    // The donor may now have only the usual room, in which case it changes lists. Its place is
    // filled from the back, as the order of _roomy does not matter.
    if (donor.items.capacity() <= kItemsReserved) {
        _free.push_back(_roomy[most]);
        _roomy[most] = _roomy.back();
        _roomy.pop_back();
    }
}

void TweenManager::AddToSequence(Sequence& sequence, Tween tween, float atSeconds, bool join) {
    TweenRecord* s = sequence.Record();
    TweenRecord* child = tween.Record();
    if (s == nullptr || child == nullptr || s == child) {
        return;
    }
    // PlayTimeline holds references to items while callbacks run, so nothing may be inserted once
    // the sequence has started. A started child is refused as well, because it has already
    // captured its start value.
    if (s->locked || child->parent != TweenRecord::kNone || child->started) {
        Log::Warning(
            "Tween not added: a sequence is fixed once it runs, and a tween belongs to one "
            "sequence. Build the sequence before the next frame.");
        return;
    }
    // An endless child would have no finite length to place on the timeline.
    if (child->loops < 0) {
        Log::Warning(
            "Endless tween added to a sequence plays once; set the loops on the sequence.");
        child->loops = 1;
    }
    if (join) {
        // Join reuses the start time of the tween added last; callbacks and intervals do not
        // change it. After appending A (1 s) and B (0.5 s), B starts at 1, and a joined C starts
        // at 1 too.
        atSeconds = s->lastInsertSeconds;
    } else if (atSeconds < 0.0f) {
        // A negative time stands for the present end of the timeline.
        atSeconds = s->durationSeconds;
    }
    TweenRecord::Item item;
    item.startSeconds = atSeconds;
    item.durationSeconds = child->TotalSeconds();
    item.tween = tween._index;
    // upper_bound finds the place after items with an equal start time, so items that start
    // together play in the order they were added.
    auto at =
        std::upper_bound(s->items.begin(), s->items.end(), atSeconds,
                         [](float t, const TweenRecord::Item& i) { return t < i.startSeconds; });
    // Kept as a distance because MakeRoom may swap the storage and leave the iterator pointing
    // into another record.
    const std::ptrdiff_t place = at - s->items.begin();
    MakeRoom(*s);
    s->items.insert(s->items.begin() + place, std::move(item));
    s->lastInsertSeconds = atSeconds;
    s->durationSeconds = std::max(s->durationSeconds, atSeconds + child->TotalSeconds());
    // From now on Advance and Kill pass over the child; its sequence moves it and releases it.
    child->parent = sequence._index;
    _hasKilled = true;  // the active list drops the nested tween at its next compaction
}

void TweenManager::AddCallback(Sequence& sequence, InlineFunction<void()> fn, float atSeconds,
                               bool prepend) {
    TweenRecord* s = sequence.Record();
    if (s == nullptr) {
        return;
    }
    if (s->locked) {
        Log::Warning("Callback not added: a sequence is fixed once it runs.");
        return;
    }
    MakeRoom(*s);
    TweenRecord::Item item;
    item.callback = std::move(fn);
    // A prepended callback goes in front of the others at time 0 without shifting them, so the
    // length stays the same.
    if (prepend) {
        item.startSeconds = 0.0f;
        s->items.insert(s->items.begin(), std::move(item));
        return;
    }
    if (atSeconds < 0.0f) {
        atSeconds = s->durationSeconds;
    }
    item.startSeconds = atSeconds;
    // Searched after MakeRoom, so the iterator belongs to the storage that the insert uses.
    auto at =
        std::upper_bound(s->items.begin(), s->items.end(), atSeconds,
                         [](float t, const TweenRecord::Item& i) { return t < i.startSeconds; });
    s->items.insert(at, std::move(item));
    // A callback placed beyond the end stretches the timeline, otherwise play would stop before
    // reaching it.
    s->durationSeconds = std::max(s->durationSeconds, atSeconds);
}

void TweenManager::AppendInterval(Sequence& sequence, float seconds) {
    TweenRecord* s = sequence.Record();
    if (s == nullptr || s->locked) {
        return;
    }
    // An interval is not an item; it only moves the end, which is where the next append starts.
    // Negative lengths add nothing.
    s->durationSeconds += std::max(0.0f, seconds);
}

void TweenManager::Advance(float dtSeconds) {
    // While _busy is above zero no record is released and _active is not compacted, so positions
    // and references stay good throughout the pass.
    ++_busy;
    // Tweens made by callbacks during this pass wait for the next frame.
    const std::size_t count = _active.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Read by position each time, since a callback that creates a tween may make _active move
        // its storage.
        const std::uint32_t index = _active[i];
        TweenRecord& r = *_records[index];
        if (r.kind == TweenRecord::Kind::Free || r.killed || r.paused ||
            r.parent != TweenRecord::kNone) {
            continue;
        }
        // The clock includes the delay; MoveTweener and MoveSequence subtract it.
        r.elapsedSeconds += dtSeconds;
        if (r.loops >= 0 && r.elapsedSeconds >= r.TotalSeconds()) {
            Finish(index);
            continue;
        }
        MoveTo(index, r.elapsedSeconds);
        // Endless tweens: keep the clock small (an even number of loops keeps yoyo parity).
        const float period = 2.0f * r.durationSeconds;
        // With a 1 s loop and no delay the period is 2 s. At 8.1 s the shift is floor(8.1 / 2 - 1)
        // * 2 = 6, which leaves 2.1 s and lowers loopIndex by 6. All three fields must move
        // together, because MoveSequence compares them with one another.
        if (r.loops < 0 && period > 0.0f && r.elapsedSeconds - r.delaySeconds > 4.0f * period) {
            const float shift =
                std::floor((r.elapsedSeconds - r.delaySeconds) / period - 1.0f) * period;
            r.elapsedSeconds -= shift;
            r.lastSeconds -= shift;
            r.loopIndex -= 2 * static_cast<int>(std::lround(shift / period));
        }
    }
    if (--_busy == 0) {
        FlushKilled();
    }
}

void TweenManager::FlushKilled() {
    if (!_hasKilled) {
        return;
    }
    _hasKilled = false;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < _active.size(); ++i) {
        const std::uint32_t index = _active[i];
        TweenRecord& r = *_records[index];
        // Nested tweens leave the list here, since their sequence owns them. Those released along
        // with their sequence earlier in this loop show up as Free.
        if (r.kind == TweenRecord::Kind::Free || r.parent != TweenRecord::kNone) {
            continue;
        }
        if (r.killed) {
            Release(index);
            continue;
        }
        // Survivors slide down in place and keep their order, which is also the order Advance runs
        // them in.
        _active[kept++] = index;
    }
    _active.resize(kept);
}

void TweenManager::MarkKilled(std::uint32_t index) {
    _records[index]->killed = true;
    _hasKilled = true;
}

void TweenManager::Kill(std::uint32_t index, std::uint32_t generation, bool complete) {
    TweenRecord* r = Find(index, generation);
    // A nested tween is released with its sequence, so it cannot be ended alone.
    if (r == nullptr || r->parent != TweenRecord::kNone) {
        return;
    }
    if (complete) {
        CompleteNow(index);
    } else {
        MarkKilled(index);
    }
    // Inside a pass the release is left to the outermost caller that brings _busy back to zero.
    if (_busy == 0) {
        FlushKilled();
    }
}

// Both callers hold _busy above zero, so the record outlives its own callback even if that
// callback kills other tweens. Setting the clock to the exact total makes a long frame end on the
// end value.
void TweenManager::Finish(std::uint32_t index) {
    TweenRecord& r = *_records[index];
    r.elapsedSeconds = r.TotalSeconds();
    MoveTo(index, r.elapsedSeconds);
    // Moving to the end runs the last callbacks, and one of them may have killed it.
    if (!r.killed) {
        // Flagged before the callback runs, so a Kill or Complete on its own handle finds nothing
        // and onComplete cannot fire twice.
        r.killed = true;
        _hasKilled = true;
        if (r.onComplete) {
            r.onComplete();
        }
    }
}

void TweenManager::CompleteNow(std::uint32_t index) {
    TweenRecord& r = *_records[index];
    if (r.killed || r.kind == TweenRecord::Kind::Free) {
        return;
    }
    ++_busy;
    if (r.loops < 0) {
        // An endless tween completes at the end of the loop it is in.
        int current = r.loopIndex;
        // A 0.5 s tween at 1.7 s without delay is in loop floor(3.4) = 3, so loops becomes 4 and
        // it ends at 2 s. Sequences keep loopIndex themselves, so theirs is used directly.
        if (r.kind == TweenRecord::Kind::Tweener && r.durationSeconds > 0.0f) {
            current = static_cast<int>(
                std::floor(std::max(0.0f, r.elapsedSeconds - r.delaySeconds) / r.durationSeconds));
        }
        r.loops = std::max(0, current) + 1;
    }
    Finish(index);
    if (--_busy == 0) {
        FlushKilled();
    }
}

// A sequence matches if a nested tween at any depth does, and the whole sequence is then affected.
bool TweenManager::Touches(const TweenRecord& r, const void* target) const {
    if (r.target == target) {
        return true;
    }
    for (const TweenRecord::Item& item : r.items) {
        if (item.tween != TweenRecord::kNone && Touches(*_records[item.tween], target)) {
            return true;
        }
    }
    return false;
}

bool TweenManager::TouchesObject(const TweenRecord& r, const GameObject& object) const {
    if (r.targetObject == &object || r.link == &object) {
        return true;
    }
    for (const TweenRecord::Item& item : r.items) {
        if (item.tween != TweenRecord::kNone && TouchesObject(*_records[item.tween], object)) {
            return true;
        }
    }
    return false;
}

int TweenManager::Kill(const void* target, bool complete) {
    // Release leaves target null, so a null argument would match tweens that were never given a
    // target.
    if (target == nullptr) {
        return 0;
    }
    int killed = 0;
    ++_busy;
    // Fixed before the loop, so tweens created by completion callbacks are spared.
    const std::size_t count = _active.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t index = _active[i];
        const TweenRecord& r = *_records[index];
        if (r.kind == TweenRecord::Kind::Free || r.killed || r.parent != TweenRecord::kNone ||
            !Touches(r, target)) {
            continue;
        }
        if (complete) {
            CompleteNow(index);
        } else {
            MarkKilled(index);
        }
        // Counts top-level entries, so a sequence adds one however many of its children match.
        ++killed;
    }
    if (--_busy == 0) {
        FlushKilled();
    }
    return killed;
}

int TweenManager::Complete(const void* target) {
    return Kill(target, true);
}

// MarkKilled runs no callbacks, so the list cannot change during the loop, and nothing is
// completed.
void TweenManager::KillAll() {
    for (std::uint32_t index : _active) {
        if (_records[index]->kind != TweenRecord::Kind::Free &&
            _records[index]->parent == TweenRecord::kNone) {
            MarkKilled(index);
        }
    }
    if (_busy == 0) {
        FlushKilled();
    }
}

// Ends the tweens without completing them, so no setter or callback is run for the object going
// away. One nested tween that uses the object ends its whole sequence.
void TweenManager::HandleObjectDestroyed(const GameObject& object) {
    for (std::uint32_t index : _active) {
        const TweenRecord& r = *_records[index];
        if (r.kind != TweenRecord::Kind::Free && !r.killed && r.parent == TweenRecord::kNone &&
            TouchesObject(r, object)) {
            MarkKilled(index);
        }
    }
    if (_busy == 0) {
        FlushKilled();
    }
}

// Paused and delayed tweens count; killed ones waiting for release do not, and a sequence counts
// once.
std::size_t TweenManager::ActiveCount() const {
    std::size_t n = 0;
    for (std::uint32_t index : _active) {
        const TweenRecord& r = *_records[index];
        n += (r.kind != TweenRecord::Kind::Free && !r.killed && r.parent == TweenRecord::kNone) ? 1
                                                                                                : 0;
    }
    return n;
}

bool TweenManager::IsTweening(const void* target) const {
    for (std::uint32_t index : _active) {
        const TweenRecord& r = *_records[index];
        if (r.kind != TweenRecord::Kind::Free && !r.killed && r.parent == TweenRecord::kNone &&
            Touches(r, target)) {
            return true;
        }
    }
    return false;
}

void TweenManager::MoveTo(std::uint32_t index, float fullSeconds) {
    TweenRecord& r = *_records[index];
    if (r.kind == TweenRecord::Kind::Sequence) {
        MoveSequence(index, fullSeconds);
    } else {
        MoveTweener(r, fullSeconds);
    }
}

void TweenManager::MoveTweener(TweenRecord& r, float fullSeconds) {
    float t = fullSeconds - r.delaySeconds;
    if (t < 0.0f) {
        // During the delay nothing is read or written. A tween that has already started can come
        // back here when its sequence plays backwards, and then it holds its start.
        if (!r.started) {
            return;
        }
        t = 0.0f;
    }
    // The start is captured once, so later loops and rewinds return to the same value. The
    // relative end is added here for the same reason; adding it per loop would make it grow.
    if (!r.started) {
        r.started = true;
        if (r.plugin == TweenRecord::Plugin::Text) {
            r.startText.assign(r.getText());
        } else {
            r.start = r.get();
            if (r.relative) {
                for (int i = 0; i < 4; ++i) {
                    r.end.v[i] += r.start.v[i];
                }
            }
        }
    }
    const float d = r.durationSeconds;
    int loop = 0;
    float progress = 1.0f;
    if (d > 0.0f) {
        // With d = 2 and t = 5, loop is 2, local is 1 and progress is 0.5.
        loop = static_cast<int>(std::floor(t / d));
        float local = t - static_cast<float>(loop) * d;
        // With d = 2 and t = 4, the division gives loop 2 at local 0, which becomes loop 1 at
        // local 2. Without this step a tween of two loops would finish back on its start value.
        if (loop > 0 && local <= 0.0f) {
            // Exactly on a loop boundary: the end of the loop just played.
            --loop;
            local = d;
        }
        if (r.loops >= 0 && loop >= r.loops) {
            loop = std::max(0, r.loops - 1);
            local = d;
        }
        progress = local / d;
    } else if (r.loops > 0) {
        // With no length the last loop is taken, so a Yoyo with an even count still ends on the
        // start value.
        loop = r.loops - 1;
    }
    if (r.loopType == LoopType::Yoyo && loop % 2 != 0) {
        progress = 1.0f - progress;
    }
    Apply(r, progress);
}

void TweenManager::Apply(TweenRecord& r, float progress) {
    switch (r.plugin) {
        case TweenRecord::Plugin::Lerp: {
            const float e = Evaluate(r.ease, progress);
            // Copying the start first means that entries beyond r.components go to the setter
            // unchanged.
            TweenValue v = r.start;
            for (int i = 0; i < r.components; ++i) {
                v.v[i] = r.start.v[i] + (r.end.v[i] - r.start.v[i]) * e;
            }
            r.set(v);
            return;
        }
        case TweenRecord::Plugin::Punch: {
            // Progress goes in without easing, as PunchOffset applies the ease within each swing.
            const Vector3 offset = PunchOffset(r, progress);
            r.set(TweenValue{
                {r.start.v[0] + offset.x, r.start.v[1] + offset.y, r.start.v[2] + offset.z, 0.0f}});
            return;
        }
        case TweenRecord::Plugin::PunchRotation: {
            const Vector3 offset = PunchOffset(r, progress);
            if (offset == Vector3{}) {
                r.set(r.start);  // rest is the exact rotation found at the start
                return;
            }
            const Quaternion start{r.start.v[0], r.start.v[1], r.start.v[2], r.start.v[3]};
            const Quaternion q = start * Quaternion::Euler(offset);
            r.set(TweenValue{{q.x, q.y, q.z, q.w}});
            return;
        }
        case TweenRecord::Plugin::Jump: {
            const float e = Evaluate(r.ease, progress);
            // The fraction tells how far the present hop has come. With 2 jumps, e = 0.25 gives
            // phase 0.5, the top of the first hop, and e = 0.5 gives 0, back on the straight line.
            float phase = e * static_cast<float>(r.jumps);
            phase -= std::floor(phase);
            if (e >= 1.0f) {
                phase = 0.0f;
            }
            const float hop = phase < 0.5f ? Evaluate(Ease::OutQuad, 2.0f * phase)
                                           : Evaluate(Ease::OutQuad, 2.0f * (1.0f - phase));
            r.set(TweenValue{{r.start.v[0] + (r.end.v[0] - r.start.v[0]) * e,
                              r.start.v[1] + (r.end.v[1] - r.start.v[1]) * e + r.jumpPower * hop,
                              0.0f, 0.0f}});
            return;
        }
        case TweenRecord::Plugin::Text: {
            const std::size_t endCount = CharCount(r.endText);
            const std::size_t startCount = CharCount(r.startText);
            const float e = Evaluate(r.ease, progress);
            // The clamp keeps the count within the new text even if the ease returns a value
            // outside 0 to 1.
            const std::size_t shown =
                static_cast<std::size_t>(Clamp(RoundToInt(e * static_cast<float>(endCount)), 0,
                                               static_cast<std::int32_t>(endCount)));
            // What is left of the old text shrinks as the new one grows.
            std::size_t keepOld = 0;
            // Going from 10 characters to 4, with 2 shown, keepOld is 10 - 10 * 2 / 4 = 5, so 7
            // characters are visible, halfway between the two lengths.
            if (startCount > endCount && endCount > 0) {
                keepOld = startCount - static_cast<std::size_t>(static_cast<float>(startCount) *
                                                                static_cast<float>(shown) /
                                                                static_cast<float>(endCount));
            } else if (startCount > shown) {
                keepOld = startCount - shown;
            }
            r.shownText.assign(r.endText, 0, CharOffset(r.endText, shown));
            // The old text continues from the position the new one has reached: "abc" turning into
            // "hello" reads "hec" at 2 shown. At the full count only the new text remains.
            if (shown < endCount && shown < startCount) {
                const std::size_t from = CharOffset(r.startText, shown);
                const std::size_t to = CharOffset(r.startText, shown + keepOld);
                r.shownText.append(r.startText, from, to - from);
            }
            r.setText(r.shownText);
            return;
        }
    }
}

// Turns running time into moves along the timeline. lastSeconds is the time reached without the
// delay, loopIndex the current loop, and timelineSeconds the eased position in it. Each loop is
// played up to its edge before the next begins, so one long frame still runs the callbacks of
// every loop it crosses.
void TweenManager::MoveSequence(std::uint32_t index, float fullSeconds) {
    TweenRecord* r = _records[index].get();
    float t = fullSeconds - r->delaySeconds;
    if (t < 0.0f) {
        if (!r->started) {
            return;
        }
        t = 0.0f;
    }
    if (!r->started) {
        r->started = true;
        r->locked = true;
        r->lastSeconds = 0.0f;
        r->timelineSeconds = 0.0f;
        r->loopIndex = 0;
        r->atStart = true;
    }
    const float d = r->durationSeconds;
    if (d <= 0.0f) {
        // An instant timeline runs once, the first time it is reached.
        if (r->atStart) {
            r->atStart = false;
            PlayTimeline(index, 0.0f, 0.0f, true);
        }
        r->lastSeconds = t;
        return;
    }
    // Eases the position on the timeline, not the values, so children speed up and slow down
    // together.
    auto eased = [r, d](float local) { return Evaluate(r->ease, local / d) * d; };
    if (t < r->lastSeconds) {
        // Moved back by an outer yoyo: replay within the loop t falls in.
        int loop = static_cast<int>(std::floor(t / d));
        if (r->loops >= 0) {
            loop = std::min(loop, r->loops - 1);
        }
        const float local = t - static_cast<float>(loop) * d;
        const bool backwards = r->loopType == LoopType::Yoyo && loop % 2 != 0;
        const float to = eased(backwards ? d - local : local);
        r->loopIndex = loop;
        // The position being left was played by an earlier move, so callbacks lying exactly on it
        // are not run again.
        PlayTimeline(index, r->timelineSeconds, to, false);
        r->timelineSeconds = to;
        r->lastSeconds = t;
        return;
    }
    r->lastSeconds = t;
    // With 3 Restart loops of 1 s and t = 2.3, this plays 0 to 1, rewinds, plays 0 to 1, rewinds,
    // and then plays 0 to 0.3.
    while (!r->killed && (r->loops < 0 || r->loopIndex < r->loops)) {
        const bool backwards = r->loopType == LoopType::Yoyo && r->loopIndex % 2 != 0;
        const float loopEnd = static_cast<float>(r->loopIndex + 1) * d;
        if (t < loopEnd) {
            const float local = t - static_cast<float>(r->loopIndex) * d;
            // Backward loops mirror the time before easing: with d = 2 and local 0.5 a linear
            // sequence goes to 1.5.
            const float to = eased(backwards ? d - local : local);
            // Only the first move of a fresh timeline includes its starting point, so callbacks at
            // time 0 run then and not again on the next frame.
            const bool fresh = r->atStart;
            r->atStart = false;
            PlayTimeline(index, r->timelineSeconds, to, fresh);
            r->timelineSeconds = to;
            return;
        }
        const float to = backwards ? 0.0f : d;
        const bool fresh = r->atStart;
        r->atStart = false;
        PlayTimeline(index, r->timelineSeconds, to, fresh);
        r->timelineSeconds = to;
        ++r->loopIndex;
        // Returning before the rewind leaves the children on the end values of the last loop.
        if (r->killed || (r->loops >= 0 && r->loopIndex >= r->loops)) {
            return;
        }
        // Yoyo turns round at the edge without a rewind, and atStart stays false, so a callback on
        // that edge does not run twice.
        if (r->loopType == LoopType::Restart) {
            RewindTimeline(index);
            r->timelineSeconds = 0.0f;
            r->atStart = true;
        }
    }
}

// Moves the items between two timeline positions. A callback fires if it lies after from and up to
// to, so one at 0.5 runs on the move from 0.4 to 0.5 but not on the one from 0.5 to 0.6. Both
// directions stop as soon as a callback kills the sequence.
void TweenManager::PlayTimeline(std::uint32_t index, float from, float to, bool includeFrom) {
    TweenRecord* r = _records[index].get();
    const std::size_t count = r->items.size();
    if (to >= from) {
        for (std::size_t i = 0; i < count && !r->killed; ++i) {
            TweenRecord::Item& item = r->items[i];
            const float s = item.startSeconds;
            if (item.tween == TweenRecord::kNone) {
                if ((s > from || (includeFrom && s >= from)) && s <= to && item.callback) {
                    item.callback();
                }
                continue;
            }
            TweenRecord& child = *_records[item.tween];
            const float e = s + item.durationSeconds;
            // Skips children not yet reached and those already finished. A child jumped over in
            // one step is still moved: one at 1 s lasting 0.5 s, on a move from 0.9 to 2, goes
            // straight to its end.
            if (to < s || (from >= e && child.completeFired)) {
                continue;
            }
            MoveTo(item.tween, Clamp(to - s, 0.0f, item.durationSeconds));
            // The flag holds until the child is rewound or played backwards, so its onComplete
            // runs once per pass.
            if (to >= e && !child.completeFired) {
                child.completeFired = true;
                if (child.onComplete) {
                    child.onComplete();
                }
            }
        }
        return;
    }
    // Goes through the items from last to first, so where several children drive the same value,
    // the earliest one writes last.
    for (std::size_t i = count; i-- > 0 && !r->killed;) {
        TweenRecord::Item& item = r->items[i];
        const float s = item.startSeconds;
        if (item.tween == TweenRecord::kNone) {
            if ((s < from || (includeFrom && s <= from)) && s >= to && item.callback) {
                item.callback();
            }
            continue;
        }
        TweenRecord& child = *_records[item.tween];
        const float e = s + item.durationSeconds;
        // A child that never started has no captured start to go back to, so it is left alone.
        if (to > e || from < s || !child.started) {
            continue;
        }
        MoveTo(item.tween, Clamp(to - s, 0.0f, item.durationSeconds));
        // Cleared so that playing forwards again moves the child to its end and runs its
        // onComplete.
        child.completeFired = false;
    }
}

void TweenManager::RewindTimeline(std::uint32_t index) {
    TweenRecord* r = _records[index].get();
    // In reverse, so if two children drive the same value, the first one's start is what remains.
    for (std::size_t i = r->items.size(); i-- > 0;) {
        const std::uint32_t child = r->items[i].tween;
        if (child != TweenRecord::kNone) {
            ResetNested(child);
        }
    }
}

void TweenManager::ResetNested(std::uint32_t index) {
    TweenRecord& r = *_records[index];
    r.completeFired = false;
    if (r.kind == TweenRecord::Kind::Sequence) {
        // Children back to their start values; no callbacks fire on the way back.
        RewindTimeline(index);
        // With the position cleared, the next MoveSequence begins at the first loop and plays
        // callbacks at time 0 again.
        r.timelineSeconds = 0.0f;
        r.lastSeconds = 0.0f;
        r.loopIndex = 0;
        r.atStart = true;
        return;
    }
    // Tweens that never started have written nothing, so there is nothing to undo.
    if (r.started) {
        MoveTweener(r, 0.0f);
    }
}

}  // namespace engine
