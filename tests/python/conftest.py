"""pytest settings for the package's tests."""

from hypothesis import settings

# Nothing is written into the tree: no example database.
settings.register_profile("kestrune", database=None)
settings.load_profile("kestrune")
