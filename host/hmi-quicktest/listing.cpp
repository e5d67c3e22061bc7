/*
 * Chains a message handler and a category filter in front of those already installed, so that
 * debug messages of the default category reach stdout while other messages go to the previous
 * handler.
 */
#include "listing.h"

#include <QLoggingCategory>
#include <QString>

#include <cstdio>
#include <cstring>

namespace quicktest {

namespace {

QLoggingCategory::CategoryFilter g_rules = nullptr;
QtMessageHandler g_handler = nullptr;

bool isDefault(const char* category) {
    return category == nullptr || std::strcmp(category, "default") == 0;
}

void enableDefaultDebug(QLoggingCategory* category) {
    // installFilter() runs this over the existing categories before it returns, so g_rules is
    // still null on that first pass.
    if (g_rules != nullptr)
        g_rules(category);
    // After the rules: QT_LOGGING_RULES must not hide the listing.
    if (isDefault(category->categoryName()))
        category->setEnabled(QtDebugMsg, true);
}

void printListed(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtDebugMsg || !isDefault(context.category)) {
        g_handler(type, context, message);
        return;
    }
    std::fputs(message.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
}

} // namespace

void listFunctionsOnStdout() {
    g_handler = qInstallMessageHandler(printListed);
    g_rules = QLoggingCategory::installFilter(enableDefaultDebug);
}

} // namespace quicktest
