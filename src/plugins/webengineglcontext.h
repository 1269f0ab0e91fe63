#pragma once

// The OpenGL context Qt WebEngine shares with Qt to draw its pages with the graphics processor. Qt makes it when the
// application object is made with Qt::AA_ShareOpenGLContexts set, which loads the graphics driver at every start
// (about 58 MB resident with the software driver) though most starts show no page; it is made here instead, just
// before the web engine module is loaded.
class WebEngineGLContext
{
public:
    WebEngineGLContext() = delete;

    // Before the web engine's library is loaded, which checks that contexts are to be shared.
    static void allowSharing();
    // Once it is loaded, before its first page: makes and installs the shared context unless there is one. When it
    // cannot be made, the web engine draws its pages without the graphics processor, as on a system without OpenGL.
    static void prepare();
};
