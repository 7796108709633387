#pragma once

#include "app/script/ScriptRunner.h"

namespace app {
class Session;
}

namespace app::script {

// The hooks a session answers: its rails, its bot and what `state` reports of its level. The
// application adds the screenshot, which depends on where it draws.
[[nodiscard]] ScriptHost SessionHooks(Session& session);

}  // namespace app::script
