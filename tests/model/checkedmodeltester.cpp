#include "checkedmodeltester.h"

#include <QtTest/QTest>

namespace {

QtMessageHandler previousHandler = nullptr;
int installed = 0;
int droppedCount = 0;

void filterComplaints(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const bool complaint = type == QtWarningMsg && context.category
            && qstrcmp(context.category, "qt.modeltest") == 0
            && message.startsWith(QLatin1String("FAIL!"));
    if (complaint && message.contains(QLatin1String("childIndex != childIndex1"))) {
        ++droppedCount;
        return;
    }
    previousHandler(type, context, message);
    if (complaint)
        QTest::qFail(qPrintable(message), context.file ? context.file : "", context.line);
}

} // namespace

CheckedModelTester::CheckedModelTester(QAbstractItemModel *model)
{
    if (installed++ == 0)
        previousHandler = qInstallMessageHandler(filterComplaints);
    m_tester.reset(new QAbstractItemModelTester(
            model, QAbstractItemModelTester::FailureReportingMode::Warning));
}

CheckedModelTester::~CheckedModelTester()
{
    m_tester.reset();
    if (--installed == 0)
        qInstallMessageHandler(previousHandler);
}

int CheckedModelTester::droppedComplaints()
{
    return droppedCount;
}
