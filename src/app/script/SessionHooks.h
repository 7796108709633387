#pragma once

#include "app/script/ScriptRunner.h"

namespace app {
class Session;
}

namespace app::script {

// The hooks the game answers: its rails, its bot and what `state` reports of its level; any
// other session answers none. The host adds the screenshot and the notifications (ScriptHook).
[[nodiscard]] ScriptHost SessionHooks(Session& session);

}  // namespace app::script
