// Painting one step of a transition between two pictures.
//
// The surface animates a transition as a series of steps; step i of n is
// painted by PaintTransitionStep with i = 0 showing the old picture unchanged
// and i = n the new one whole. The number of steps follows the grain: each step
// moves the effect's edge by about `grain` device pixels, so a transition takes
// about (distance / grain) steps of `delay` ms each.
#pragma once

#include <QImage>
#include <QRect>

#include "platform/imaging/effects.h"

class QPainter;

namespace orv::imaging {

// Distance in pixels that the effect's edge travels over `size` (the width for a
// horizontal wipe, the half diagonal for a circle, 256 levels for a fade, ...).
int TransitionDistance(const EffectSpec& effect, QSize size);

// Number of steps for a transition of `size` with `grain` pixels per step (at
// least 1; a grain below 1 counts as 1). A plain paint has 1 step.
int TransitionStepCount(const EffectSpec& effect, QSize size, int grain);

// Expected duration in ms: steps x delay.
int TransitionDurationMs(const EffectSpec& effect, QSize size, int grain, int delay_ms);

// Paints step `step` of `steps` into `target` (device pixels of `painter`).
// `from` and `to` are the whole old and new frames, both of target's size;
// a null `from` is taken as `background`. Randomised families use `seed` so
// that the steps of one transition build on each other.
void PaintTransitionStep(QPainter& painter, const QRect& target, const QImage& from,
                         const QImage& to, const QColor& background, const EffectSpec& effect,
                         int step, int steps, quint32 seed);

}  // namespace orv::imaging
