#include "FieldFixture.h"
