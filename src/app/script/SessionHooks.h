#pragma once

#include "app/script/ScriptRunner.h"

namespace app {
class Session;
}

namespace app::script {

// The hooks a quick-play level answers: its rails, its bot and what `state` reports of it; any
// other session answers none. The host adds the screenshot and the notifications (ScriptHook).
[[nodiscard]] ScriptHost SessionHooks(Session& session);

}  // namespace app::script
