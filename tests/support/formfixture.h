#pragma once

#include "main/form/tform1.h"
#include "picture/view/timage.h"
#include "platform/tshape.h"
#include "support/scripteddialogs.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

// A main window with scripted dialogs, a settings file in a temporary folder and a
// program starter that only records what it was asked to start.
// The board as the user sees it, for comparing before and after.
inline BoardSnapshot CaptureBoard(const TForm1 &form)
{
    return form.Board->Capture();
}

struct FormFixture {
    struct Start {
        QString program;
        QString argument;
    };

    FormFixture()
    {
        GrafikGeladen = false;
        Marke = 1;
        TintoraPfad.clear();
        services.dialogs = &dialogs;
        services.settingsPath = dir.filePath(QStringLiteral("tintorapicker.ini"));
        services.startProgram = [this](const QString &program, const QString &argument) {
            starts.push_back({program, argument});
            return startSucceeds;
        };
    }

    TForm1 &Create()
    {
        form = std::make_unique<TForm1>(services);
        return *form;
    }

    // Shown and active, so keys reach it as they do from a person at the keyboard.
    TForm1 &CreateActive()
    {
        TForm1 &created = Create();
        created.show();
        created.activateWindow();
        if (!QTest::qWaitForWindowActive(&created))
            qWarning("the main window did not become active");
        return created;
    }

    TShape *Element(int layer, int number) const { return form->Element(layer, number); }
    bool Filled(int slot) const { return Element(3, slot)->isHidden(); }

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    FormServices services;
    std::vector<Start> starts;
    bool startSucceeds = true;
    std::unique_ptr<TForm1> form;
};

// Picks a colour into the marked slot the way a press on a picture of that colour does.
inline void PickColour(TForm1 &form, QRgb colour)
{
    QImage image(1, 1, QImage::Format_RGB32);
    image.fill(colour);
    form.Image1->setPicture(image);
    form.Image1MouseDown(0, 0);
}

// The same into a chosen slot.
inline void Pick(TForm1 &form, int slot, QRgb colour)
{
    Marke = slot;
    PickColour(form, colour);
}
