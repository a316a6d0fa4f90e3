#pragma once

#include "app/AssistantHandshake.h"
#include "app/LibraryWindows.h"
#include "app/OpenLibraryRegistry.h"
#include "command/CommandRouter.h"
#include "frame/DocumentTemplates.h"
#include "frame/MainFrame.h"
#include "propertyreaders/DocumentPropertyAccess.h"
#include "store/host/StoreHost.h"
#include "store/schema/GlobalSettings.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <memory>

// The library windows of the program put together as its start does, without the start's single
// instance, assistant start and command line. Every library asks through the test's host; the
// global settings stay unopened.
struct LibraryProgram
{
    explicit LibraryProgram(IStoreHost& host)
        : windows(router, registry, templates.library(), templates.pdf(), host, properties, settings)
    {
        installLibraryCommands(router, windows);
        windows.setFrame(frame.get());
        QObject::connect(frame.get(), &CMainFrame::closeRequested, &registry,
                         [this] { registry.setProgramEnding(true); });
        handshake = new AssistantHandshake(windows, frame.get());
        handshake->OnCreate(frame.get());
    }
    ~LibraryProgram()
    {
        // The children go first: the frame's own handlers of their destruction must not outlive it.
        if (frame)
            qDeleteAll(frame->mdiArea()->subWindowList());
        frame.reset();
    }
    int windowCount() const { return int(frame->mdiArea()->subWindowList().size()); }

    CommandRouter router;
    OpenLibraryRegistry registry;
    DocumentTemplates templates;
    DocumentPropertyAccess properties;
    GlobalSettings settings;
    LibraryWindows windows;
    std::unique_ptr<CMainFrame> frame = std::make_unique<CMainFrame>(router);
    AssistantHandshake* handshake = nullptr;
};
