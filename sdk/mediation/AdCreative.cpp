/*
 * Serves the SDK's invented advertisers and networks from two constant tables, whose entries stay
 * valid for the whole run. Any index is accepted because the accessors reduce it modulo the table
 * size, which is computed from the table itself, so a new row needs no other change here.
 */
#include "sdk/mediation/AdCreative.h"

namespace Sdk::Mediation {

namespace {

const Advertiser kAdvertisers[] = {
    {"Puddle Jumpers", "Rain boots that laugh at weather.", "Shop now", {0.16f, 0.45f, 0.78f}, {1.0f, 0.84f, 0.25f}},
    {"Moss & Marrow Tea", "Slow leaves for fast mornings.", "Try a tin", {0.22f, 0.42f, 0.30f}, {0.93f, 0.89f, 0.78f}},
    {"Orbit Bakery", "Bread that circles back to you.", "Order", {0.78f, 0.45f, 0.20f}, {0.99f, 0.95f, 0.86f}},
    {"Lantern Lane", "A puzzle village that glows at night.", "Install", {0.20f, 0.16f, 0.38f}, {1.0f, 0.70f, 0.30f}},
    {"Pocket Orchard", "Grow apples on your balcony.", "Learn more", {0.55f, 0.74f, 0.30f}, {0.80f, 0.15f, 0.20f}},
    {"Brass Kettle Radio", "Old songs, new speakers.", "Listen", {0.42f, 0.30f, 0.22f}, {0.95f, 0.76f, 0.40f}},
};

const char* const kNetworks[] = {"Brindle Exchange", "Meadow Ads", "Kestrel Network", "Parcel Media"};

}  // namespace

size_t AdvertiserCount() { return sizeof kAdvertisers / sizeof kAdvertisers[0]; }
// With the six rows above, index 8 gives 8 % 6 = 2, which is Orbit Bakery.
const Advertiser& AdvertiserAt(size_t index) { return kAdvertisers[index % AdvertiserCount()]; }
size_t NetworkCount() { return sizeof kNetworks / sizeof kNetworks[0]; }
const char* NetworkAt(size_t index) { return kNetworks[index % NetworkCount()]; }

}  // namespace Sdk::Mediation
