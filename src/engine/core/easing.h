/// The curves along which tweens and particles move.
#pragma once

namespace wobbletrek {

/// Gives `begin` plus the part of `change` that is done after `elapsed` of `duration`.
using EasingFunction = double (*)(double elapsed, double duration, double begin, double change);

namespace easing {

double linear(double elapsed, double duration, double begin, double change);
double inQuad(double elapsed, double duration, double begin, double change);
double outQuad(double elapsed, double duration, double begin, double change);
double inOutQuad(double elapsed, double duration, double begin, double change);
double inExpo(double elapsed, double duration, double begin, double change);
double outExpo(double elapsed, double duration, double begin, double change);
double inOutExpo(double elapsed, double duration, double begin, double change);
double easeIn(double elapsed, double duration, double begin, double change);
double easeOut(double elapsed, double duration, double begin, double change);
double easeInOut(double elapsed, double duration, double begin, double change);
double inBack(double elapsed, double duration, double begin, double change);
double outBack(double elapsed, double duration, double begin, double change);
double outBounce(double elapsed, double duration, double begin, double change);
double inOutElastic(double elapsed, double duration, double begin, double change);

} // namespace easing
} // namespace wobbletrek
