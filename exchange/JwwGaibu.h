// The exchange library: drawing model, exchange file, reader and writer.
#pragma once

#include "ExchangeFile.h"
#include "Model.h"
#include "OutputBuffer.h"
#include "Reader.h"
#include "Writer.h"
