#pragma once

// How the system's requests to close the app reach it. Windows asks a process
// to close (taskkill, the end of a session) by sending WM_CLOSE to every
// top-level window it has, the framework's hidden message window among them.
// Passed on, that would destroy the window that carries every message posted
// to the app, the quit message too, and the app would never quit: there it
// is taken as the system asking the app to quit. Elsewhere the framework's
// own handling is kept.
namespace SystemCloseRequests
{
    // Once the framework's message loop is made, before any window.
    void takeAsQuit();
}
