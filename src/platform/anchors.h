#pragma once

class QWidget;

enum TAnchorKind { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = int;

// Keeps a control's distances to the edges of its parent named by the anchors when the
// parent is resized. Anchored to both opposite edges, the control stretches; to neither,
// its centre stays at the same fraction of the parent's size. Moving the control from
// code later is allowed: the distances are taken from where it stands at each resize.
void SetAnchors(QWidget *control, TAnchors anchors);
