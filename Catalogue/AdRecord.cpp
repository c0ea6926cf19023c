/*
 * Picks an advertisement's three values out of a server row, unconverted.
 */
#include "Catalogue/AdRecord.hpp"

AdRecord AdRecord::from(const base::Value& ad) {
  return {ad["adsurls"], ad["adsurllink"], ad["adsContent"]};
}
