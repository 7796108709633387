#include "app/script/ScriptHook.h"

#include <utility>

#include "app/script/SessionHooks.h"

namespace app::script {

namespace {

ScriptHost HooksOf(DesktopHost& host) {
    ScriptHost hooks = SessionHooks(host.GetSession());
    hooks.screenshot = [&host](const std::string& path, std::string& error) {
        return host.SaveScreenshot(path, error);
    };
    hooks.pause = [&host](bool paused) { host.SendPause(paused); };
    // The host sends the quit notification as the run ends, once.
    hooks.quit = [&host] { host.Quit(); };
    hooks.drop = [&host](const std::string& path) { host.DropFile(path); };
    return hooks;
}

}  // namespace

ScriptHook::ScriptHook(DesktopHost& host, Script script)
    : _runner(host.GetRuntime(), std::move(script), HooksOf(host)) {}

void ScriptHook::BeforeFrame(DesktopHost& /*host*/, double /*gameSeconds*/) {
    _runner.BeforeFrame();
}

void ScriptHook::AfterFrame(DesktopHost& /*host*/, double /*gameSeconds*/) {
    _runner.AfterFrame();
}

}  // namespace app::script
