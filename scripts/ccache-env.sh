# Sourced by the build scripts. Paths under the working copy go to ccache relative to its
# root, so a fresh clone in another folder (as CI makes) reuses the objects an earlier
# build of the same sources left in the cache instead of compiling everything again.
# A value already in the environment wins.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
