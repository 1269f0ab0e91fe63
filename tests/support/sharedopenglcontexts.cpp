// Qt WebEngine loaded after the application object (as the web engine module is, on a test's first page) shares its
// GL contexts only when this attribute was set before that object: every test that links the core sets it, as the
// program's start-up does, before QTEST_MAIN makes the application.

#include <QCoreApplication>

namespace {

void shareOpenGLContexts()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

} // namespace

Q_CONSTRUCTOR_FUNCTION(shareOpenGLContexts)
