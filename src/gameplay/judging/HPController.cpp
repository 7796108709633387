/*
 * Takes a note's _damage from the health, with failed hits and misses feeding the same handler.
 * After a death, notes are ignored until health is above 0 again, for example through RestartHP.
 */
#include "gameplay/judging/HPController.h"

#include "gameplay/judging/HitArea.h"
#include "gameplay/notes/SongNote.h"

namespace gameplay {

HPController::HPController(std::int32_t maxHP, HitArea& hitArea) : _hp(maxHP) {
    Subscribe(hitArea);
}

void HPController::Subscribe(HitArea& hitArea) {
    hitArea.OnNoteFailedHit.Subscribe(this, &HPController::LooseHP);
    hitArea.OnNoteMissed.Subscribe(this, &HPController::LooseHP);
}

void HPController::Desubscribe(HitArea& hitArea) {
    hitArea.OnNoteFailedHit.Unsubscribe(this, &HPController::LooseHP);
    hitArea.OnNoteMissed.Unsubscribe(this, &HPController::LooseHP);
}

void HPController::LooseHP(SongNote& note) {
    if (_hp.IsHP0()) {
        return;  // a dead player takes no further damage and dies only once
    }
    _hp.LooseHP(note._damage);
    // With 5 health and 8 damage, health floors at 0 and this raises; the next note stops at the
    // check above.
    if (_hp.IsHP0()) {
        OnDead.Raise();
    }
}

void HPController::RestartHP() {
    _hp.RestartHP();
}

}  // namespace gameplay
