#pragma once

// What the bottom axis of a chart counts: the points' own x (the sample number of a recording's samples), or the
// elapsed device time of the samples the points refer to, in seconds.
enum class XAxis { SampleNumber, DeviceTime };
