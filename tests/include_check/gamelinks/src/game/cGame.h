// The game object of the fixture.
#pragma once
