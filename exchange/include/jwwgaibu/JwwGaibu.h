// The exchange library's public surface; the headers under detail/ are the library's own.
#pragma once

#include "ExchangeFile.h" // reading and writing the exchange file as a whole
#include "Model.h"        // entity records, the order list, the drawing state and its resets
#include "OutputBuffer.h" // the lines the writer builds, until the file takes them
#include "Reader.h"       // ParseLine: one line of the file into the model
#include "Writer.h"       // emitters, per-kind writers, the output pass and its two platform hooks
