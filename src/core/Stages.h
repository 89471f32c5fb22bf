#pragma once
// Spreading the fruit over the seven ripeness stages by the days a package has been open.

#include "PackageState.h"

#include <cstdint>
#include <string>

namespace kibu {

// The stage a batch of a version 2.00 package (Batch 0..4) or the whole count
// of a 1.10 package (Version110, Batch 4) is in on a day; days before 0 count
// as day 0. Returns -1 for a batch the version does not have.
int StageOf(std::uint16_t PackageVersion, int Batch, std::int32_t DaysOpen);

// One total per stage: the sum of the counts of the batches in that stage.
// Sums are exact (no count of a package can make them wrap); an unknown
// version gives all zeros.
StageArray DistributeStages(std::uint16_t PackageVersion, std::int32_t DaysOpen, const BatchArray& BatchCounts);

// The gauge in words, stage by stage in order: the stages whose total is not
// zero, or "No fruit" when every total is zero.
std::string DescribeStages(const StageArray& Totals);

} // namespace kibu
