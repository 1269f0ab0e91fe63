#include "devicefixture.h"
#include "support/testenvironment.h"

#include <QTest>

class TestKeyDispatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { vt::test::prepareTestEnvironment(); }
};

QTEST_MAIN(TestKeyDispatch)
#include "tst_keydispatch.moc"
