/*
 * Runs a handler and turns what it throws into an error box report, except SilentAbort, which ends
 * the handler without a word.
 */
#include "handler_guard.h"

#include "command_error.h"
#include "error_box.h"

void runGuarded(const std::function<void()> &handler) noexcept {
    try {
        handler();
    } catch (const SilentAbort &) {
    } catch (const CommandError &error) {
        ErrorBox::report(error.message());
    } catch (const std::exception &error) {
        ErrorBox::report(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ErrorBox::report(QStringLiteral("Unknown exception"));
    }
}
