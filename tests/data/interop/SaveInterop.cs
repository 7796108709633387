// The save file's three classes as the .NET runtime defines them, and a driver that writes
// sample saves with BinaryFormatter and reads any file back, printing each record field by
// field. Compiled into an assembly named "Sprout", the library name our writer records.
using System;
using System.Collections.Generic;
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

[Serializable]
public class UserData {
    public int _timesPlayed;
    public int _numGems;
    public SongData[] _songsData;
    public LasSongPlayedData _lastSongPlayed;
}

[Serializable]
public class SongData {
    public string _name;
    public float[] _highscores;
    public float _timesPlayed;
    public bool _avaiable;
    public bool _unlockeableByGems;
    public int _stars;
    public int _price;
}

[Serializable]
public class LasSongPlayedData {
    public float _score;
    public string _name;
}

[Serializable]
public class Inventory {
    public int _count;
    public string _label;
}

public static class SaveInterop {
    static string Hex(string s) {
        if (s == null) return "null";
        var sb = new StringBuilder();
        foreach (byte b in Encoding.UTF8.GetBytes(s)) sb.Append(b.ToString("x2"));
        return sb.ToString();
    }

    static string Bits(float f) {
        return BitConverter.ToUInt32(BitConverter.GetBytes(f), 0).ToString("x8");
    }

    static float FromBits(uint bits) {
        return BitConverter.ToSingle(BitConverter.GetBytes(bits), 0);
    }

    public static string Describe(object root) {
        var u = root as UserData;
        if (u == null) return "not-userdata " + (root == null ? "null" : root.GetType().Name) + "\n";
        var sb = new StringBuilder();
        sb.Append("UserData timesPlayed=" + u._timesPlayed + " numGems=" + u._numGems + " songs=" +
                  (u._songsData == null ? "null" : u._songsData.Length.ToString()) + "\n");
        if (u._songsData != null) {
            foreach (var s in u._songsData) {
                if (s == null) { sb.Append("song null\n"); continue; }
                string scores = s._highscores == null ? "null" : string.Join(",", Array.ConvertAll(s._highscores, Bits));
                sb.Append("song name=" + Hex(s._name) + " highscores=" + scores + " timesPlayed=" +
                          Bits(s._timesPlayed) + " avaiable=" + (s._avaiable ? 1 : 0) +
                          " unlockeableByGems=" + (s._unlockeableByGems ? 1 : 0) + " stars=" + s._stars +
                          " price=" + s._price + "\n");
            }
        }
        if (u._lastSongPlayed == null) sb.Append("last null\n");
        else sb.Append("last score=" + Bits(u._lastSongPlayed._score) + " name=" + Hex(u._lastSongPlayed._name) + "\n");
        return sb.ToString();
    }

    static SongData Song(string name, float a, float b, float c, float played = 0, bool avaiable = false,
                         bool byGems = false, int stars = 0, int price = 0) {
        return new SongData { _name = name, _highscores = new float[] { a, b, c }, _timesPlayed = played,
                              _avaiable = avaiable, _unlockeableByGems = byGems, _stars = stars, _price = price };
    }

    static UserData Save(int timesPlayed, int gems, SongData[] songs, string lastName, float lastScore) {
        return new UserData { _timesPlayed = timesPlayed, _numGems = gems, _songsData = songs,
                              _lastSongPlayed = new LasSongPlayedData { _name = lastName, _score = lastScore } };
    }

    static Dictionary<string, object> Cases() {
        var cases = new Dictionary<string, object>();
        cases["no-songs"] = Save(1, 0, new SongData[0], "", -1);
        var many = new SongData[400];
        for (int i = 0; i < many.Length; i++)
            many[i] = Song("Song " + i, i, i * 0.5f, i * 0.1f, i % 7, i % 2 == 0, i % 3 == 0, i % 4, i * 10);
        cases["many-songs"] = Save(77, 123456, many, "", -1);
        cases["non-ascii"] = Save(2, 5, new[] { Song("Ünïcödé", 1, 2, 3), Song("曲 🌱", 0, 0, 0),
                                                Song("\u00a0tab\there", 4, 5, 6) }, "", -1);
        string shared = "Shared Name";
        cases["shared-string"] = Save(3, 250, new[] { Song(shared, 1, 2, 3, 1, true, false, 2, 10),
                                                      Song(shared, 4, 5, 6) }, shared, 42);
        cases["empty-last-name"] = Save(9, 9, new[] { Song("", 0, 0, 0) }, "", 12.5f);
        cases["extreme-floats"] = Save(int.MaxValue, int.MinValue, new[] {
            Song("a", -0.0f, float.NaN, float.PositiveInfinity, float.NegativeInfinity),
            Song("b", float.Epsilon, -float.Epsilon, FromBits(0x007fffff), FromBits(0x7fc00001)),
            Song("c", float.MaxValue, float.MinValue, 1e-38f, 0.1f) }, "a", FromBits(0xffc00000));
        cases["another-class"] = new Inventory { _count = 3, _label = "UserData" };
        return cases;
    }

    public static int Main(string[] args) {
        try {
            if (args.Length == 2 && args[0] == "write") {
                foreach (var c in Cases()) {
                    using (var f = File.Create(Path.Combine(args[1], c.Key + ".dat")))
                        new BinaryFormatter().Serialize(f, c.Value);
                    File.WriteAllText(Path.Combine(args[1], c.Key + ".txt"), Describe(c.Value));
                }
                return 0;
            }
            if (args.Length >= 2 && args[0] == "read") {
                var output = new StringBuilder();
                for (int i = 1; i < args.Length; i++) {
                    using (var f = File.OpenRead(args[i])) {
                        object root = new BinaryFormatter().Deserialize(f);
                        if (f.Position != f.Length) throw new Exception("bytes left after the stream");
                        output.Append("== " + Path.GetFileName(args[i]) + "\n" + Describe(root));
                    }
                }
                Console.Out.Write(output.ToString());
                return 0;
            }
            Console.Error.WriteLine("usage: SaveInterop write DIR | read FILE...");
            return 2;
        } catch (Exception e) {
            Console.Error.WriteLine("error: " + e.GetType().Name + ": " + e.Message);
            return 1;
        }
    }
}
