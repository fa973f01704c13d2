// The splash picture drawn from its shapes: a ceramic processor package with
// its pin pads, gold seal ring, bond wires and silicon die. The program carries
// this drawing as bytes (data/splash.rgb555, SplashPicture.cpp); a test checks
// that the two still agree.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "app/Usplash.h"

namespace quarzel {

namespace {

constexpr int kSize = 300;
// The window shows rows 40 to 276 of the picture; the package sits in their middle.
constexpr double kCentreX = 148.0;
constexpr double kCentreY = 158.0;
constexpr double kBodyHalf = 90.0;
constexpr double kChamfer = 16.0;
constexpr double kPinPitch = 10.0;
constexpr double kRingOuter = 47.0;
constexpr double kRingInner = 41.0;
constexpr double kDieHalf = 25.0;
constexpr int kSamples = 4;  // per axis, for smooth edges

struct Colour {
  double r, g, b;
};

Colour Mix(Colour a, Colour b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour Scale(Colour c, double f) { return {c.r * f, c.g * f, c.b * f}; }

// The picture's distances never overflow: the plain formula is enough, and
// much cheaper than std::hypot's careful one.
double Length(double x, double y) { return std::sqrt(x * x + y * y); }

double Smoothstep(double edge0, double edge1, double x) {
  const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// Signed distance to a square of half-size `half` with rounded corners.
double RoundedSquare(double x, double y, double half, double radius) {
  const double qx = std::abs(x) - half + radius;
  const double qy = std::abs(y) - half + radius;
  const double outside = Length(std::max(qx, 0.0), std::max(qy, 0.0));
  return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

// The package body: a rounded square with its first-pin corner cut off.
double Body(double x, double y) {
  const double cut = ((-2 * kBodyHalf + kChamfer) - (x + y)) / std::sqrt(2.0);
  return std::max(RoundedSquare(x, y, kBodyHalf, 6), cut);
}

double SegmentDistance(double x, double y, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return Length(x - ax - t * dx, y - ay - t * dy);
}

// A small deterministic hash, for the die's cell pattern.
double Hash(int a, int b) {
  uint32_t h = static_cast<uint32_t>(a) * 73856093u ^ static_cast<uint32_t>(b) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return (h & 0xffff) / 65535.0;
}

const Colour kGold{0.86, 0.66, 0.24};
const Colour kGoldLight{1.0, 0.93, 0.62};
const Colour kGoldDark{0.52, 0.37, 0.12};

Colour Background(double y) { return Mix({1, 1, 1}, {0.90, 0.93, 0.97}, (y - 40) / 240); }

Colour Ceramic(double x, double y, double distance) {
  Colour c = Mix({0.92, 0.89, 0.82}, {0.74, 0.70, 0.62}, (x + y + 2 * kBodyHalf) / (4 * kBodyHalf));
  // A bevel along the edge: lit from the top left.
  if (distance > -3)
    c = Scale(c, x + y < 0 || x < -kBodyHalf + 3 || y < -kBodyHalf + 3 ? 1.08 : 0.86);
  return c;
}

Colour PinPad(double dx, double dy) {
  const double highlight = Length(dx + 1.0, dy + 1.0);
  Colour c = Mix(kGoldLight, kGold, highlight / 2.2);
  return Mix(c, kGoldDark, Smoothstep(2.2, 3.2, Length(dx, dy)));
}

// The nearest pin pad in the outer three rings of the grid, if (x, y) is on it.
bool OnPinPad(double x, double y, double& dx, double& dy) {
  const double first = -kBodyHalf + kPinPitch;
  const int i = static_cast<int>(std::lround((x - first) / kPinPitch));
  const int j = static_cast<int>(std::lround((y - first) / kPinPitch));
  const int last = static_cast<int>((2 * kBodyHalf - 2 * kPinPitch) / kPinPitch);
  if (i < 0 || j < 0 || i > last || j > last) return false;
  const bool outerRing = i < 3 || j < 3 || i > last - 3 || j > last - 3;
  if (!outerRing) return false;
  const double px = first + i * kPinPitch, py = first + j * kPinPitch;
  if (Body(px, py) > -5) return false;  // no pad under the cut corner
  dx = x - px;
  dy = y - py;
  return Length(dx, dy) < 3.2;
}

Colour SealRing(double x, double y) {
  return Mix(kGoldLight, kGoldDark, (y + kRingOuter) / (2 * kRingOuter) * 0.8 + (x > 0 ? 0.1 : 0));
}

Colour Die(double x, double y) {
  const double diagonal = (x + y + 2 * kDieHalf) / (4 * kDieHalf);
  Colour c = Mix({0.12, 0.17, 0.40}, {0.36, 0.18, 0.46}, diagonal);
  // An interference sheen across the die, as on real silicon.
  const double sheen = std::exp(-std::pow((x - y) / 9.0 - 0.8, 2));
  c = Mix(c, {0.35, 0.75, 0.80}, 0.45 * sheen);
  // Functional blocks of slightly different tint, and the finest wiring.
  const int cellX = static_cast<int>(std::floor((x + kDieHalf) / 10));
  const int cellY = static_cast<int>(std::floor((y + kDieHalf) / 10));
  c = Scale(c, 0.85 + 0.3 * Hash(cellX, cellY));
  const double gx = std::fmod(x + kDieHalf, 10.0), gy = std::fmod(y + kDieHalf, 10.0);
  if (gx < 0.7 || gy < 0.7) c = Mix(c, {0.75, 0.78, 0.85}, 0.35);
  if (std::max(std::abs(x), std::abs(y)) > kDieHalf - 1.5) c = Mix(c, {0.80, 0.80, 0.85}, 0.6);
  return c;
}

// Bond fingers sit in a ring around the die; a wire runs from each to the die.
bool OnBondWire(double x, double y, Colour& c) {
  const double ax = std::abs(x), ay = std::abs(y);
  // Work in the quarter that (x, y) lies in, with the side along the u axis.
  const double u = ax > ay ? y : x;
  const double v = std::max(ax, ay);
  const double slot = std::round(u / 5.0) * 5.0;
  if (std::abs(slot) > 30) return false;
  if (v > 34 && v < 39.5 && std::abs(u - slot) < 1.3) {
    c = Mix(kGoldLight, kGold, (v - 34) / 5.5);
    return true;
  }
  if (v >= kDieHalf - 2 && v <= 35 &&
      SegmentDistance(u, v, slot, 35, slot * 0.7, kDieHalf - 2) < 0.55) {
    c = kGoldLight;
    return true;
  }
  return false;
}

Colour Sample(double px, double py) {
  const double x = px - kCentreX, y = py - kCentreY;
  const double body = Body(x, y);
  if (body > 0) {
    const double shadow = Body(x - 5, y - 7);
    return Scale(Background(py), 1 - 0.28 * (1 - Smoothstep(-6, 10, shadow)));
  }
  double dx = 0, dy = 0;
  if (OnPinPad(x, y, dx, dy)) return PinPad(dx, dy);
  const double ring = RoundedSquare(x, y, kRingOuter, 5);
  if (ring > 0) return Ceramic(x, y, body);
  if (RoundedSquare(x, y, kRingInner, 3) > 0) return SealRing(x, y);
  if (std::max(std::abs(x), std::abs(y)) < kDieHalf) return Die(x, y);
  Colour wire{};
  if (OnBondWire(x, y, wire)) return wire;
  return Mix({0.58, 0.55, 0.50}, {0.44, 0.41, 0.37}, (y + kRingInner) / (2 * kRingInner));
}

// How far the colours at a pixel's corners lie from the first, in the
// largest channel.
double Spread(const Colour (&around)[4]) {
  const Colour& a = around[0];
  double spread = 0;
  for (const Colour& b : around) {
    spread = std::max({spread, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
  }
  return spread;
}

// Corners closer than this are a smooth gradient (about half a 5-bit step).
constexpr double kSmooth = 1.0 / 31;

// Ordered dithering hides the steps of 5-bit gradients.
constexpr std::array<int, 16> kBayer = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};

uint16_t Rgb555(Colour c, int x, int y) {
  const double threshold = (kBayer[static_cast<size_t>((y % 4) * 4 + x % 4)] + 0.5) / 16.0;
  auto channel = [&](double value) {
    return static_cast<uint16_t>(std::clamp(std::floor(value * 31 + threshold), 0.0, 31.0));
  };
  return static_cast<uint16_t>(channel(c.r) << 10 | channel(c.g) << 5 | channel(c.b));
}

}  // namespace

// Shapes are smoothed by 4 x 4 samples per pixel, but only where the colour
// changes within the pixel: one sample per pixel corner finds those, and the
// rest of the picture, gradients only, takes the average of its corners. That
// keeps the picture cheap enough to draw at start-up.
TBitmap ProcessorPicture() {
  const int corners = kSize + 1;
  std::vector<Colour> grid(static_cast<size_t>(corners * corners));
  for (int y = 0; y < corners; ++y) {
    for (int x = 0; x < corners; ++x) grid[static_cast<size_t>(y * corners + x)] = Sample(x, y);
  }
  TBitmap picture{kSize, kSize, std::vector<uint16_t>(kSize * kSize)};
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const Colour around[] = {grid[static_cast<size_t>(y * corners + x)],
                               grid[static_cast<size_t>(y * corners + x + 1)],
                               grid[static_cast<size_t>((y + 1) * corners + x)],
                               grid[static_cast<size_t>((y + 1) * corners + x + 1)]};
      Colour sum{0, 0, 0};
      if (Spread(around) < kSmooth) {
        for (const Colour& c : around) sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
        sum = Scale(sum, 0.25);
      } else {
        for (int sy = 0; sy < kSamples; ++sy) {
          for (int sx = 0; sx < kSamples; ++sx) {
            const Colour c = Sample(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples);
            sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
          }
        }
        sum = Scale(sum, 1.0 / (kSamples * kSamples));
      }
      picture.Pixels[static_cast<size_t>(y * kSize + x)] = Rgb555(sum, x, y);
    }
  }
  return picture;
}

}  // namespace quarzel
